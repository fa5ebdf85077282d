// SPDX-License-Identifier: MIT
#include "display/message_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/front_end.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

// Notes at each key request whether the block cursor is shown at one cell.
class cursor_watching_front_end : public test_front_end {
  public:
    int column = 0;
    int row = 0;
    std::vector<bool> cursor_shown;

    std::optional<std::uint16_t> next_key() override {
        cursor_shown.push_back(text_cell_lit(column, row));
        return test_front_end::next_key();
    }
};

class message_box_test : public ::testing::Test {
  protected:
    message_box_test() {
        install_front_end(&keys);
        bios_set_video_mode(6);
        fill_screen(true);  // so that the cleared box shows against its surroundings
    }

    // The box: cleared from (left, top) to (right, bottom), its outline 3 pixels inside.
    // Pixels of the text rows inside the outline are left to the font and not checked.
    void expect_box(int left, int top, int right, int bottom, int text_bottom,
                    int cursor_column = -1, int cursor_row = -1) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inside = x >= left && x <= right && y >= top && y <= bottom;
                bool outline = inside && x >= left + 3 && x <= right - 3 && y >= top + 3 &&
                               y <= bottom - 3 &&
                               (x == left + 3 || x == right - 3 || y == top + 3 || y == bottom - 3);
                bool text_area =
                    y >= 96 && y <= text_bottom && !outline && x > left + 3 && x < right - 3;
                if (text_area) continue;
                if (x / 8 == cursor_column && y / 8 == cursor_row) {
                    ASSERT_FALSE(pixel(x, y)) << "cursor cell " << x << "," << y;
                    continue;
                }
                ASSERT_EQ(pixel(x, y), !inside || outline) << x << "," << y;
            }
    }

    test_machine machine;
    cursor_watching_front_end keys;
};

TEST_F(message_box_test, two_line_error_box_is_centred_with_the_cursor_after_its_second_line) {
    keys.column = 45;
    keys.row = 13;
    keys.keys = {0x4800, 0x1E61};  // Up is no answer; "a" closes the box
    EXPECT_EQ(message_box("file not found", "Hit any key"), 'a');
    expect_box(256, 88, 383, 119, 111);
    EXPECT_EQ(screen_text_row(12).substr(33, 14), "file not found");
    EXPECT_EQ(screen_text_row(13).substr(34, 12), "Hit any key ");
    EXPECT_EQ(keys.cursor_shown, (std::vector<bool>{true, true}));
    EXPECT_FALSE(text_cell_lit(45, 13));  // darkened again on return
}

TEST_F(message_box_test, one_line_box_is_lower_and_keeps_the_cursor_on_its_line) {
    // "data error": w = 10, left = 35 x 8 - 8 = 272, right = 272 + 80 + 15 = 367.
    for (const char* second : {static_cast<const char*>(nullptr), ""}) {
        fill_screen(true);
        keys.cursor_shown.clear();
        keys.column = 45;
        keys.row = 12;
        keys.keys = {0x1559};  // Shift+Y
        EXPECT_EQ(message_box("data error", second), 'Y');
        // The key cursor's cell reaches into the right outline, and is dark again afterwards.
        expect_box(272, 92, 367, 115, 103, 45, 12);
        EXPECT_EQ(screen_text_row(12).substr(35, 11), "data error ");
        EXPECT_EQ(keys.cursor_shown, (std::vector<bool>{true}));
    }
}

TEST_F(message_box_test, keys_without_a_character_are_ignored_until_one_has_one) {
    // "(Y/N)": len2 = 6, the text at column 37, the cursor at 37 + 6 - 1 = 42.
    keys.column = 42;
    keys.row = 13;
    keys.keys = {0x3B00, 0x4B00, 0x4400, 0x1579};  // F1, Left, F10, "y"
    EXPECT_EQ(message_box("Over write OK?", "(Y/N)"), 'y');
    EXPECT_TRUE(keys.keys.empty());
    EXPECT_EQ(keys.cursor_shown, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(screen_text_row(13).substr(37, 5), "(Y/N)");
}

TEST_F(message_box_test, box_width_follows_the_longer_line) {
    // len1 = 3, len2 = 11 + 1 = 12: left = 34 x 8 - 8 = 264, right = 264 + 96 + 15 = 375.
    keys.keys = {0x1C0D};
    EXPECT_EQ(message_box("abc", "Hit any key"), 13);
    expect_box(264, 88, 375, 119, 111);
    EXPECT_EQ(screen_text_row(12).substr(38, 3), "abc");
}

}  // namespace
