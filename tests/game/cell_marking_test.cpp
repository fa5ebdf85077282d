// SPDX-License-Identifier: MIT
#include "game/cell_marking.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "display/board.h"
#include "display/views.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

// The tests set up sizes, clues and cells directly in the model's global arrays, then call the
// line checks, the full recount or the two marking calls, toggle_fill and mark_dot. A marking call
// takes the current number of solved lines and returns the new one, so a test must pass each
// result on to the next call. A line without clues counts as solved while none of its cells is
// filled, which is why the counts start above zero. The later tests read video memory to see what
// a change draws; set_size has to come first there, because it computes the layout.
class cell_marking_test : public ::testing::Test {
  protected:
    cell_marking_test() {
        bios_set_video_mode(6);
        // With all lists empty, each line wants no filled cell until a test gives it clues.
        std::memset(row_clues, 0, sizeof row_clues);
        std::memset(col_clues, 0, sizeof col_clues);
    }

    // Takes rows first and columns second, whereas cell() and the marking calls take the column
    // first.
    void set_size(int rows, int columns) {
        row_count = static_cast<std::int16_t>(rows);
        col_count = static_cast<std::int16_t>(columns);
        row_clue_slots = 3;
        col_clue_slots = 3;
        compute_board_layout();
    }
    // Writes only the clues given. The list ends at its first 0, so this relies on the entries
    // after them still being 0.
    static void set_row_clues(int row, std::initializer_list<int> clues) {
        int k = 0;
        for (int clue : clues) row_clues[row * max_clues + k++] = static_cast<std::uint8_t>(clue);
    }
    static void set_col_clues(int column, std::initializer_list<int> clues) {
        int k = 0;
        for (int clue : clues)
            col_clues[column * max_clues + k++] = static_cast<std::uint8_t>(clue);
    }
    // Returns a reference, so tests can set a cell as well as read it. There is no check against
    // the puzzle's size, which lets a test look at cells just outside it.
    static std::uint8_t& cell(int column, int row) {
        return board_cells[row * board_stride + column];
    }

    // As a member it is constructed before the fixture's constructor body runs, so the video mode
    // is set on a machine that already exists.
    test_machine machine;
};

struct line_case {
    const char* name;
    std::vector<int> clues;
    std::vector<int> filled;  // positions along the line
    std::vector<int> dotted;
    // The value check_row and check_column must return: 1 solved, 0 not.
    int solved;
};

// Each case is checked as row 1 of a 6 x 6 board and as column 1 of the same board.
TEST_F(cell_marking_test, line_is_solved_exactly_when_its_filled_runs_match_the_clues) {
    const line_case cases[] = {
        {"2 1: runs at 0-1 and 3", {2, 1}, {0, 1, 3}, {}, 1},
        {"2 1: runs at 1-2 and 5", {2, 1}, {1, 2, 5}, {0, 3}, 1},
        {"2 1: first run 3", {2, 1}, {0, 1, 2, 4}, {}, 0},
        {"2 1: second run missing", {2, 1}, {0, 1}, {}, 0},
        {"2 1: extra run", {2, 1}, {0, 1, 3, 5}, {}, 0},
        {"2 1: runs in the wrong order", {2, 1}, {0, 2, 3}, {}, 0},
        {"2 1: dots are not runs", {2, 1}, {0, 1}, {3}, 0},
        {"6: the whole line", {6}, {0, 1, 2, 3, 4, 5}, {}, 1},
        {"empty list, blank", {}, {}, {}, 1},
        {"empty list, dotted", {}, {}, {0, 2, 5}, 1},
        {"empty list, one filled", {}, {5}, {0}, 0},
    };
    set_size(6, 6);
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int as_column = 0; as_column <= 1; ++as_column) {
            // Cleared for each direction, since cells and clues left from the row pass would
            // disturb the column pass.
            std::memset(board_cells, 0, sizeof board_cells);
            std::memset(row_clues, 0, sizeof row_clues);
            std::memset(col_clues, 0, sizeof col_clues);
            int k = 0;
            for (int clue : c.clues) {
                std::uint8_t* list = as_column ? col_clues + max_clues : row_clues + max_clues;
                list[k++] = static_cast<std::uint8_t>(clue);
            }
            for (int p : c.filled) (as_column ? cell(1, p) : cell(p, 1)) = cell_filled;
            for (int p : c.dotted) (as_column ? cell(1, p) : cell(p, 1)) = cell_dot;
            EXPECT_EQ(as_column ? check_column(1) : check_row(1), c.solved) << as_column;
        }
    }
}

TEST_F(cell_marking_test, a_full_list_of_twenty_clues_is_read_to_its_end) {
    set_size(3, 40);
    // Twenty single cells at columns 0, 2, up to 38 fit into 40 columns. The list is then full and
    // has no 0 to end it, so the check must stop at max_clues.
    for (int k = 0; k < max_clues; ++k) {
        row_clues[k] = 1;
        cell(2 * k, 0) = cell_filled;
    }
    row_clues[max_clues] = 1;  // the next row's list does not belong to row 0
    EXPECT_EQ(check_row(0), 1);
    // Column 39 touches the run at 38, so the last run becomes 2 where the clue wants 1.
    cell(39, 0) = cell_filled;
    EXPECT_EQ(check_row(0), 0);
}

TEST_F(cell_marking_test, recount_sets_every_flag_and_counts_the_solved_lines) {
    set_size(3, 4);
    set_row_clues(0, {2});
    set_col_clues(0, {1});
    set_col_clues(1, {1});
    cell(0, 0) = cell_filled;
    cell(1, 0) = cell_filled;
    cell(3, 2) = cell_dot;
    // Stale values that are neither 0 nor 1, so a flag the recount fails to write would spoil the
    // sums below.
    std::memset(row_solved, 7, sizeof row_solved);
    std::memset(col_solved, 7, sizeof col_solved);
    // All 3 rows and 4 columns are solved; the dot at column 3, row 2 does not count as a filled
    // cell.
    EXPECT_EQ(count_solved_lines(), 7);
    EXPECT_EQ(row_solved[0] + row_solved[1] + row_solved[2], 3);
    EXPECT_EQ(col_solved[0] + col_solved[1] + col_solved[2] + col_solved[3], 4);
    cell(2, 1) = cell_filled;  // row 1 and column 2 have no clues
    EXPECT_EQ(count_solved_lines(), 5);
    EXPECT_EQ(row_solved[1], 0);
    EXPECT_EQ(col_solved[2], 0);
}

TEST_F(cell_marking_test, fill_and_dot_keep_the_count_and_the_flags_in_step) {
    // Row 0 and column 0 want one cell; every other line wants none.
    set_size(3, 3);
    set_row_clues(0, {1});
    set_col_clues(0, {1});
    int count = count_solved_lines();
    // Of the 6 lines, row 0 and column 0 still lack their cell, which leaves 4.
    ASSERT_EQ(count, 4);

    count = toggle_fill(0, 0, count);  // solves its row and its column
    EXPECT_EQ(cell(0, 0), cell_filled);
    EXPECT_EQ(count, 6);
    count = mark_dot(0, 0, count);  // X on a filled cell: both lose it
    EXPECT_EQ(cell(0, 0), cell_dot);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(row_solved[0], 0);
    EXPECT_EQ(col_solved[0], 0);
    count = toggle_fill(0, 0, count);  // a dot becomes blank, not filled
    EXPECT_EQ(cell(0, 0), cell_blank);
    EXPECT_EQ(count, 4);
    count = toggle_fill(0, 0, count);
    EXPECT_EQ(count, 6);

    count = toggle_fill(1, 1, count);  // breaks two lines with empty lists
    EXPECT_EQ(count, 4);
    EXPECT_EQ(row_solved[1], 0);
    EXPECT_EQ(col_solved[1], 0);
    count = mark_dot(1, 1, count);  // X on a filled cell: both solved again
    EXPECT_EQ(count, 6);
    EXPECT_EQ(row_solved[1], 1);
    EXPECT_EQ(col_solved[1], 1);
    count = mark_dot(1, 1, count);  // a dot stays a dot
    EXPECT_EQ(cell(1, 1), cell_dot);
    EXPECT_EQ(count, 6);
}

TEST_F(cell_marking_test, space_on_a_dot_never_changes_the_count) {
    set_size(5, 5);
    set_row_clues(0, {2, 1});
    set_row_clues(2, {5});
    set_col_clues(1, {1, 1});
    set_col_clues(4, {3});
    // Fills about a third of the cells and dots the rest, so the dots lie beside runs in many
    // ways.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            cell(column, row) = (row + 2 * column) % 3 == 0 ? cell_filled : cell_dot;
    int count = count_solved_lines();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            // Filled cells are passed over and stay filled, so the same count must hold through
            // the whole loop.
            if (cell(column, row) != cell_dot) continue;
            SCOPED_TRACE(testing::Message() << column << "," << row);
            int after = toggle_fill(column, row, count);
            EXPECT_EQ(cell(column, row), cell_blank);
            EXPECT_EQ(after, count);
        }
}

TEST_F(cell_marking_test, running_count_matches_a_recount_after_any_sequence) {
    set_size(8, 10);
    // The widest list is 3 and 1, which needs 5 of the 10 columns, so every row can be solved.
    for (int row = 0; row < 8; ++row) set_row_clues(row, {1 + row % 3, 1});
    // Columns 0, 3, 6 and 9 keep an empty list, so lines with and without clues are both
    // exercised.
    for (int column = 0; column < 10; ++column)
        if (column % 3 != 0) set_col_clues(column, {2});
    // A fixed seed gives the same sequence on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(12345);
    int count = count_solved_lines();
    for (int step = 0; step < 2000; ++step) {
        int column = static_cast<int>(random() % 10);
        int row = static_cast<int>(random() % 8);
        count = random() % 3 == 0 ? mark_dot(column, row, count) : toggle_fill(column, row, count);
        // The flags must be copied before count_solved_lines is called, because the recount
        // overwrites them and the comparison would then prove nothing.
        std::vector<std::uint8_t> rows(row_solved, row_solved + 8);
        std::vector<std::uint8_t> columns(col_solved, col_solved + 10);
        ASSERT_EQ(count, count_solved_lines()) << step;
        ASSERT_EQ(rows, std::vector<std::uint8_t>(row_solved, row_solved + 8)) << step;
        ASSERT_EQ(columns, std::vector<std::uint8_t>(col_solved, col_solved + 10)) << step;
    }
}

// The patch's top-left pixel: lit only when the cell is filled.
bool patch_lit(int column, int row) {
    // Cells are 10 pixels wide and 6 high, and the patch starts one pixel in from the left. For
    // column 2, row 3 that is board_left + 21, board_top + 18.
    return pixel(board_left + 10 * column + 1, board_top + 6 * row);
}

TEST_F(cell_marking_test, a_change_is_drawn_on_the_board_and_in_the_shown_picture) {
    set_size(5, 5);
    // With help off the lower panel shows the small picture, which the marking calls must then
    // keep up to date.
    help_mode = 0;
    draw_board();
    draw_lower_panel();
    const int picture_left = picture_x(2);
    // The picture gives each row 2 pixels, so row 3 starts at 116 + 6 = 122.
    const int picture_top = 116 + 2 * 3;
    ASSERT_FALSE(pixel(picture_left, picture_top));

    int count = count_solved_lines();
    count = toggle_fill(2, 3, count);
    EXPECT_TRUE(patch_lit(2, 3));
    EXPECT_TRUE(pixel(picture_left, picture_top));
    // A filled cell is a block of more than one pixel in the picture, so the diagonal neighbour is
    // lit too.
    EXPECT_TRUE(pixel(picture_left + 1, picture_top + 1));
    count = mark_dot(2, 3, count);
    EXPECT_FALSE(patch_lit(2, 3));
    EXPECT_TRUE(pixel(board_left + 25, board_top + 6 * 3 + 2 - 1));  // the dot's upper arm
    EXPECT_FALSE(pixel(picture_left, picture_top));
}

TEST_F(cell_marking_test, the_help_panel_is_left_alone) {
    set_size(5, 5);
    help_mode = 1;
    draw_board();
    draw_lower_panel();
    std::vector<std::uint8_t> before(video_memory, video_memory + video_memory_size);
    auto expect_panel_unchanged = [&] {
        for (int y = 104; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // Video memory holds the even lines first and the odd ones from 0x2000, with 80
                // bytes to a line and 8 pixels to a byte. Pixel 17, 105 is thus in byte 0x2000 +
                // 80 * 52 + 2.
                int offset = 0x2000 * (y % 2) + 80 * (y / 2) + x / 8;
                ASSERT_EQ(video_memory[offset], before[offset]) << x << "," << y;
            }
    };
    // Every cell, so that the picture blocks would fall on lit and dark pixels of the text.
    int count = count_solved_lines();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) count = toggle_fill(column, row, count);
    // Shows that the board really was redrawn, so an unchanged panel does not merely mean that
    // nothing was drawn.
    EXPECT_TRUE(patch_lit(2, 3));
    expect_panel_unchanged();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) count = mark_dot(column, row, count);
    EXPECT_FALSE(patch_lit(2, 3));
    expect_panel_unchanged();
}

TEST_F(cell_marking_test, cells_off_the_board_are_ignored) {
    set_size(3, 3);
    std::vector<std::uint8_t> before(video_memory, video_memory + video_memory_size);
    // Column 3 is the first one past the edge. The count must come back as it was given, even
    // though 5 is not the real number here.
    EXPECT_EQ(toggle_fill(3, 0, 5), 5);
    EXPECT_EQ(mark_dot(0, -1, 5), 5);
    EXPECT_EQ(toggle_fill(0, 3, 5), 5);
    // These cells exist in the array because its rows are wider and more numerous than the
    // puzzle's, so a stray mark would land in them unnoticed.
    EXPECT_EQ(cell(3, 0), cell_blank);
    EXPECT_EQ(cell(0, 3), cell_blank);
    EXPECT_EQ(std::vector<std::uint8_t>(video_memory, video_memory + video_memory_size), before);
}

}  // namespace
