// SPDX-License-Identifier: MIT
#include "display/prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/front_end.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

bool cell_dark(int column, int row) {
    for (int y = 8 * row; y < 8 * row + 8; ++y)
        for (int x = 8 * column; x < 8 * column + 8; ++x)
            if (pixel(x, y)) return false;
    return true;
}

// Notes, each time a key is asked for, which cells of one text row show the block cursor.
class cursor_watching_front_end : public test_front_end {
  public:
    int watched_row = 11;
    std::vector<std::vector<int>> lit_at_each_key;

    std::optional<std::uint16_t> next_key() override {
        std::vector<int> lit;
        for (int column = 0; column < 80; ++column)
            if (text_cell_lit(column, watched_row)) lit.push_back(column);
        lit_at_each_key.push_back(lit);
        return test_front_end::next_key();
    }
};

class prompt_test : public ::testing::Test {
  protected:
    prompt_test() {
        install_front_end(&keys);
        bios_set_video_mode(6);
    }
    void type(const std::string& text) {
        for (char c : text) keys.keys.push_back(key_code(std::string(1, c)));
    }
    void press(std::initializer_list<const char*> names) {
        for (const char* name : names) keys.keys.push_back(key_code(name));
    }
    // The block cursor's column at each key read, -1 when none or more than one was shown.
    std::vector<int> cursor_columns() const {
        std::vector<int> columns;
        for (const auto& lit : keys.lit_at_each_key)
            columns.push_back(lit.size() == 1 ? lit[0] : -1);
        return columns;
    }

    test_machine machine;
    cursor_watching_front_end keys;
    char buffer[26] = {};
};

TEST_F(prompt_test, read_key_delivers_the_codes_in_order) {
    keys.keys = {0x3B00, 0x1E61, 0x011B};
    EXPECT_EQ(read_key(), 0x3B00);
    EXPECT_EQ(read_key(), 0x1E61);
    EXPECT_EQ(read_key(), 0x011B);
}

TEST_F(prompt_test, set_text_cursor_places_the_next_console_text) {
    set_text_cursor(7, 3);
    int column = -1, row = -1;
    bios_get_cursor(&column, &row);
    EXPECT_EQ(column, 7);
    EXPECT_EQ(row, 3);
    console_write("Hi");
    EXPECT_EQ(screen_text_row(3).substr(5, 6), "  Hi  ");
}

TEST_F(prompt_test, set_video_mode_returns_the_previous_mode) {
    set_pixel(10, 10, true);
    EXPECT_EQ(set_video_mode(-1), 6);  // only reports: the screen stays as it is
    EXPECT_EQ(bios_get_video_mode(), 6);
    EXPECT_TRUE(pixel(10, 10));
    EXPECT_EQ(set_video_mode(3), 6);
    EXPECT_EQ(bios_get_video_mode(), 3);
    EXPECT_EQ(set_video_mode(0x106), 3);  // only the low byte is the mode
    EXPECT_EQ(bios_get_video_mode(), 6);
    EXPECT_FALSE(pixel(10, 10));      // setting mode 6 cleared the screen
    EXPECT_EQ(set_video_mode(0), 6);  // mode 0 is set too: only a negative mode is not
    EXPECT_EQ(bios_get_video_mode(), 3);
}

TEST_F(prompt_test, text_cursor_lights_and_darkens_exactly_one_cell) {
    fill_screen(false);
    draw_text_cursor(45, 13, 1);
    for (int y = 96; y < 120; ++y)
        for (int x = 352; x < 384; ++x)
            EXPECT_EQ(pixel(x, y), x >= 360 && x < 368 && y >= 104 && y < 112) << x << "," << y;
    fill_screen(true);
    draw_text_cursor(0, 24, 0);
    EXPECT_TRUE(cell_dark(0, 24));
    EXPECT_TRUE(text_cell_lit(1, 24));
    EXPECT_TRUE(text_cell_lit(0, 23));
}

TEST_F(prompt_test, clear_prompt_darkens_rows_ten_to_twelve_of_the_left_panel) {
    fill_screen(true);
    clear_prompt();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(pixel(x, y), !(x <= 199 && y >= 80 && y <= 103)) << x << "," << y;
}

TEST_F(prompt_test, typing_with_backspace_keeps_the_edited_text) {
    type("ab");
    press({"Backspace"});
    type("c");
    press({"Enter"});
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
    EXPECT_STREQ(buffer, "ac");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{0, 1, 2, 1, 2}));
    EXPECT_EQ(screen_text_row(11).substr(0, 4), "ac  ");
    EXPECT_TRUE(cell_dark(2, 11));  // the block cursor is gone again
}

TEST_F(prompt_test, default_answer_is_shown_and_kept) {
    std::strcpy(buffer, "7");
    press({"Enter"});
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
    EXPECT_STREQ(buffer, "7");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{1}));
    EXPECT_EQ(screen_text_row(11).substr(0, 2), "7 ");
}

TEST_F(prompt_test, editing_starts_at_the_given_cell) {
    keys.watched_row = 12;
    std::strcpy(buffer, "ab");
    type("x");
    press({"Enter"});
    input_line(5, 12, buffer);
    EXPECT_STREQ(buffer, "abx");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{7, 8}));
    EXPECT_EQ(screen_text_row(12).substr(4, 5), " abx ");
}

TEST_F(prompt_test, no_more_than_twenty_five_characters_are_kept) {
    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    type(typed);
    press({"Enter"});
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
    EXPECT_EQ(std::string(buffer), typed.substr(0, 25));
    std::vector<int> expected;
    for (int i = 0; i <= 30; ++i) expected.push_back(i < 25 ? i : 25);
    EXPECT_EQ(cursor_columns(), expected);
    EXPECT_EQ(screen_text_row(11).substr(0, 26), typed.substr(0, 25) + " ");
}

// A default answer longer than the field (a name with its path) stays whole until the player
// erases from it; the field shows its last 25 characters, the block cursor after them.
TEST_F(prompt_test, overlong_default_answer_stays_whole_and_shows_its_end) {
    const std::string name = "SUBDIR01\\SUBDIR02\\ALPHA.PZQ";  // 27 characters
    char long_buffer[80];
    std::strcpy(long_buffer, name.c_str());
    press({"Enter"});
    EXPECT_EQ(input_line(0, 11, long_buffer), 0x1C0D);
    EXPECT_EQ(std::string(long_buffer), name);
    EXPECT_EQ(screen_text_row(11).substr(0, 26), name.substr(2) + " ");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{25}));

    // Backspace erases from the end and the text moves right under the cursor; a typed
    // character finds the field full and is dropped.
    keys.lit_at_each_key.clear();
    std::strcpy(long_buffer, name.c_str());
    press({"Backspace", "x", "Backspace", "Backspace", "Backspace", "y", "Enter"});
    input_line(0, 11, long_buffer);
    EXPECT_EQ(std::string(long_buffer), "SUBDIR01\\SUBDIR02\\ALPHAy");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{25, 25, 25, 25, 24, 23, 24}));
    EXPECT_EQ(screen_text_row(11).substr(0, 23), "SUBDIR01\\SUBDIR02\\ALPHA");
}

TEST_F(prompt_test, ending_keys_return_their_codes_and_keep_the_text) {
    struct ending {
        const char* key;
        std::uint16_t code;
    };
    for (ending e : {ending{"Esc", 0x011B}, ending{"Tab", 0x0F09}, ending{"S-Tab", 0x0F00},
                     ending{"F9", 0x4300}, ending{"F10", 0x4400}}) {
        std::memset(buffer, 0, sizeof buffer);
        type("ab");
        press({e.key});
        EXPECT_EQ(input_line(0, 11, buffer), e.code) << e.key;
        EXPECT_STREQ(buffer, "ab") << e.key;
    }
}

TEST_F(prompt_test, any_key_with_character_code_thirteen_is_enter) {
    keys.keys = {0x320D, 0xE00D};  // Ctrl+M, keypad Enter
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
}

TEST_F(prompt_test, keys_without_a_character_and_control_codes_change_nothing) {
    std::strcpy(buffer, "x");
    press({"Up", "Down", "Left", "Right", "Home", "PgDn", "F1", "F8", "C-a"});
    keys.keys.push_back(0x1A1B);    // Ctrl+[ : code 0x1B, not the Esc key
    keys.keys.push_back(0x0C1F);    // Ctrl+- : code 0x1F, the last control code
    keys.keys.push_back(0x0E08);    // Backspace removes the default answer
    press({"Backspace", "Enter"});  // and once more with nothing left
    EXPECT_EQ(input_line(0, 11, buffer), 0x1C0D);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(prompt_test, ctrl_h_is_backspace_and_ctrl_backspace_is_stored) {
    type("ab");
    keys.keys.push_back(0x2308);  // Ctrl+H
    keys.keys.push_back(0x0E7F);  // Ctrl+Backspace
    press({"Enter"});
    input_line(0, 11, buffer);
    EXPECT_STREQ(buffer, "a\x7F");
}

TEST_F(prompt_test, character_code_ff_is_stored_and_moves_the_input_position) {
    keys.keys = {0x00FF, 0x1E61, 0x1C0D};
    input_line(0, 11, buffer);
    EXPECT_STREQ(buffer,
                 "\xFF"
                 "a");
    EXPECT_EQ(cursor_columns(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(screen_text_row(11)[1], 'a');
}

}  // namespace
