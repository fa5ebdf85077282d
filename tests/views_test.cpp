#include "display/views.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/puzzle_model.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

class views_test : public ::testing::Test {
  protected:
    views_test() { bios_set_video_mode(6); }

    void set_puzzle(int rows, int columns) {
        row_count = static_cast<std::int16_t>(rows);
        col_count = static_cast<std::int16_t>(columns);
    }
    void fill_cell(int row, int column) { board_cells[row * board_stride + column] = cell_filled; }

    // Checks the picture area, lines 112 to 191 of the left panel (between the two labels),
    // pixel by pixel.
    void expect_picture_area(const std::function<bool(int x, int y)>& lit) {
        for (int y = 112; y <= 191; ++y)
            for (int x = 0; x < 200; ++x) ASSERT_EQ(pixel(x, y), lit(x, y)) << x << "," << y;
    }

    test_machine machine;
};

bool in_range(int value, int low, int high) {
    return value >= low && value <= high;
}

// The solid frame with corners (left, top) and (right, bottom).
bool on_frame(int x, int y, int left, int top, int right, int bottom) {
    return ((y == top || y == bottom) && in_range(x, left, right)) ||
           ((x == left || x == right) && in_range(y, top, bottom));
}

TEST_F(views_test, title_lines_and_bitmap_fill_the_top_two_rows) {
    draw_title();
    std::string row0 = screen_text_row(0);
    EXPECT_EQ(row0.substr(0, 6), "< CGA ");
    EXPECT_EQ(row0.substr(14, 12), " Ver.1.33 > ");
    EXPECT_NE(screen_text_row(1).substr(0, 25), std::string(25, ' '));
    EXPECT_EQ(screen_text_row(1).substr(25), std::string(55, ' '));
    int column = -1, row = -1;
    bios_get_cursor(&column, &row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 2);
    // Text columns 5 to 14 of row 0: the title's name, 64 x 7 at x 48, between the blank
    // columns 5 and 14; line 7 below it stays dark.
    const char* const expected[8] = {
        "...........##########.....######.....##......##...######...##.....##............",
        "...........##########....##....##....##......##.....##.....##....##.............",
        "...............##.......##......##...##......##.....##.....##..###..............",
        "...............##.......##########....##....##......##.....#####................",
        "...............##.......##########.....##..##.......##.....##..###..............",
        "...............##.......##......##......####........##.....##....##.............",
        "...............##.......##......##.......##.......######...##.....##............",
        "................................................................................",
    };
    for (int y = 0; y < 8; ++y)
        for (int x = 40; x < 120; ++x)
            ASSERT_EQ(pixel(x, y), expected[y][x - 40] == '#') << x << "," << y;
    EXPECT_EQ(title_bitmap[0], 64);  // its width and height, as the bitmap format gives them
    EXPECT_EQ(title_bitmap[1], 7);
}

TEST_F(views_test, help_text_is_shown_for_every_help_mode_but_zero) {
    const char* const lines[] = {
        "  [ Commands ]",           "arrow keys:move",
        "space bar:pixel change",   "[X] or [.]:set dot",
        "[L]:Load question",        "[S]:Save answer",
        "[R]:Return to save point", "[C]:all Clear",
        "[E]:Edit question",        "[O]:Option [N]:Nega-Posi.",
        "[F1]:watch picture",       "[Q]:Quit",
    };
    for (int mode : {1, 2, 3}) {
        fill_screen(true);
        help_mode = static_cast<std::int8_t>(mode);
        draw_lower_panel();
        for (int row = 13; row <= 24; ++row) {
            std::string expected = lines[row - 13];
            expected.resize(25, ' ');
            EXPECT_EQ(screen_text_row(row).substr(0, 25), expected) << "mode " << mode;
        }
        // Rows above the panel and the board side stay as they were.
        EXPECT_TRUE(pixel(0, 103));
        EXPECT_TRUE(pixel(200, 150));
        int column = -1, row = -1;
        bios_get_cursor(&column, &row);
        EXPECT_EQ(row, 24);  // no line break after the last line: nothing scrolled
        EXPECT_EQ(screen_text_row(0).substr(0, 25), std::string(25, ' '));
    }
}

TEST_F(views_test, small_picture_is_framed_with_a_dark_gap) {
    help_mode = 0;
    picture_width = 2;
    set_puzzle(3, 3);
    fill_cell(1, 2);
    fill_screen(true);
    draw_lower_panel();
    EXPECT_EQ(picture_x(0), 89);
    EXPECT_EQ(screen_text_row(13).substr(0, 18), "      [ Picture ] ");
    EXPECT_EQ(screen_text_row(24).substr(0, 12), "  [F1]:Help ");
    // Frame x 87 to 96, lines 114 to 123; the filled cell (row 1, column 2) at x 93, 94.
    expect_picture_area([](int x, int y) {
        return on_frame(x, y, 87, 114, 96, 123) || (in_range(x, 93, 94) && in_range(y, 118, 119));
    });
}

TEST_F(views_test, picture_blocks_take_the_width_and_row_bytes_of_the_setting) {
    help_mode = 0;
    set_puzzle(3, 3);
    struct block_case {
        int width;
        std::uint8_t row;
    };
    for (block_case c : {block_case{2, 0xC0}, block_case{3, 0xE0}, block_case{4, 0xF0}}) {
        picture_width = static_cast<std::int16_t>(c.width);
        draw_lower_panel();
        EXPECT_EQ(picture_block_on[0], c.width);
        EXPECT_EQ(picture_block_off[0], c.width);
        EXPECT_EQ(picture_block_on[1], 2);
        EXPECT_EQ(picture_block_on[2], c.row);
        EXPECT_EQ(picture_block_on[3], c.row);
        EXPECT_EQ(picture_block_off[2], 0x00);
        EXPECT_EQ(picture_block_off[3], 0x00);
    }
}

TEST_F(views_test, rotated_picture_turns_the_board_clockwise) {
    help_mode = 0;
    picture_width = 2;
    rotate_flag = 1;
    set_puzzle(10, 5);  // W = 10 rows across, H = 5 columns down
    fill_cell(0, 0);    // picture column 9, picture row 0
    fill_cell(9, 4);    // picture column 0, picture row 4
    draw_lower_panel();
    // L = floor((176 - 20) / 2) + 4 = 82, R = 102; frame x 80 to 103, lines 114 to 127.
    EXPECT_EQ(picture_x(0), 82);
    EXPECT_EQ(picture_x(9), 100);
    expect_picture_area([](int x, int y) {
        return on_frame(x, y, 80, 114, 103, 127) ||
               (in_range(x, 100, 101) && in_range(y, 116, 117)) ||
               (in_range(x, 82, 83) && in_range(y, 124, 125));
    });
}

TEST_F(views_test, negative_picture_of_a_blank_board_is_fully_lit) {
    help_mode = 0;
    picture_width = 2;
    negative = 1;
    set_puzzle(3, 3);
    draw_lower_panel();
    auto lit_rectangle = [](int x, int y) {
        return on_frame(x, y, 87, 114, 96, 123) || (in_range(x, 89, 94) && in_range(y, 116, 121));
    };
    expect_picture_area(lit_rectangle);
    // Filling a cell darkens its block.
    fill_cell(1, 1);
    draw_picture_cell(1, 1, cell_filled);
    expect_picture_area([&](int x, int y) {
        return lit_rectangle(x, y) && !(in_range(x, 91, 92) && in_range(y, 118, 119));
    });
    // Dotted cells count as blank.
    draw_picture_cell(1, 1, cell_dot);
    expect_picture_area(lit_rectangle);

    // Only 1 means negative: any other value from a configuration file shows the normal picture.
    negative = 2;
    draw_lower_panel();
    expect_picture_area([](int x, int y) {
        return on_frame(x, y, 87, 114, 96, 123) || (in_range(x, 91, 92) && in_range(y, 118, 119));
    });
}

TEST_F(views_test, picture_cell_replaces_its_block_in_the_normal_picture) {
    help_mode = 0;
    picture_width = 3;
    set_puzzle(3, 3);
    draw_lower_panel();
    // W x width = 9: L = floor(167 / 2) + 4 = 87, cell (row 2, column 0) at x 87 to 89.
    draw_picture_cell(0, 2, cell_filled);
    expect_picture_area([](int x, int y) {
        return on_frame(x, y, 85, 114, 97, 123) || (in_range(x, 87, 89) && in_range(y, 120, 121));
    });
    draw_picture_cell(0, 2, cell_blank);
    expect_picture_area([](int x, int y) { return on_frame(x, y, 85, 114, 97, 123); });
}

TEST_F(views_test, widest_picture_starts_at_x_twelve) {
    help_mode = 0;
    picture_width = 4;
    set_puzzle(30, 40);
    for (int row = 0; row < 30; ++row) fill_cell(row, 39);
    draw_lower_panel();
    EXPECT_EQ(picture_x(0), 12);
    EXPECT_EQ(picture_x(40), 172);
    // 30 rows reach line 175 and the frame line 177.
    expect_picture_area([](int x, int y) {
        return on_frame(x, y, 10, 114, 173, 177) ||
               (in_range(x, 168, 171) && in_range(y, 116, 175));
    });
}

TEST_F(views_test, widths_outside_the_options_keep_the_picture_on_the_panel) {
    help_mode = 0;
    set_puzzle(30, 40);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) fill_cell(row, column);
    for (int width : {9, 255, 1, 0, -3}) {
        picture_width = static_cast<std::int16_t>(width);
        fill_screen(false);
        draw_lower_panel();
        int block = width > 4 ? 4 : 2;
        int left = (176 - 40 * block) / 2 + 4;
        EXPECT_EQ(picture_x(0), left) << width;
        for (int y = 104; y < 200; ++y)
            for (int x = 200; x < 640; ++x) ASSERT_FALSE(pixel(x, y)) << width;
        // Every block is lit: a solid picture from left to left + 40 x block - 1.
        for (int y = 116; y <= 175; ++y) {
            ASSERT_TRUE(pixel(left, y)) << width;
            ASSERT_TRUE(pixel(left + 40 * block - 1, y)) << width;
            ASSERT_FALSE(pixel(left + 40 * block, y)) << width;
        }
    }
}

TEST_F(views_test, switching_back_to_help_clears_the_picture) {
    picture_width = 2;
    set_puzzle(30, 40);
    for (int column = 0; column < 40; ++column) fill_cell(29, column);
    help_mode = 1;
    draw_lower_panel();
    std::vector<std::uint8_t> help_only(video_memory, video_memory + video_memory_size);
    help_mode = 0;
    draw_lower_panel();
    EXPECT_TRUE(pixel(50, 114));  // the frame's top left corner
    help_mode = 1;
    draw_lower_panel();
    EXPECT_EQ(std::vector<std::uint8_t>(video_memory, video_memory + video_memory_size), help_only);
}

}  // namespace
