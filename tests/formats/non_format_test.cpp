// SPDX-License-Identifier: MIT
#include "formats/non_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using runs = std::vector<std::vector<int>>;

// The 5 x 3 cup: rows 1,1 / 5 / 3, every column 2; its goal row by row.
const char cup_size[] = "width 5\nheight 3\n";
// Cut into rows of 5, the goal reads 10001 / 11111 / 01110, which gives the row clues 1,1 / 5 / 3.
// Column 0 reads 1, 1, 0 and so gives 2.
const char cup_goal[] = "goal \"100011111101110\"\n";

TEST(non_format, each_refusal_names_its_error_and_line) {
    const std::string size = cup_size;
    struct case_ {
        std::string text;
        non_error error;
        int line;
    } cases[] = {
        {"width 0\n", non_error::bad_size, 1},
        {"width 12345\n", non_error::bad_size, 1},
        {size + "height 4\n", non_error::size_contradicts, 3},
        {size + "title \"open\n", non_error::no_closing_quote, 3},
        {size + "rows\n1\n1;1\n1\n", non_error::not_a_clue, 5},
        {size + "rows\n1\n0,1\n1\n", non_error::zero_beside_others, 5},
        {size + "rows\n1\n3,2\n1\n", non_error::clues_too_long, 5},
        {size + "rows\n1\n1\n1\nrows\n", non_error::section_twice, 7},
        {"width 5\ncolumns\n", non_error::section_before_size, 2},
        {size + "columns\n2\n# no more\n", non_error::section_ends_early, 5},
        {size + "goal \"10002\"\n", non_error::bad_goal_cell, 3},
        {size + "rows\n1\n1\n1\n1\n", non_error::clue_line_beyond, 7},
        {"height 3\n\n", non_error::no_width, 2},
        {"width 5\n", non_error::no_height, 1},
        {size + "goal \"10001\"\n", non_error::goal_size, 3},
        {size, non_error::no_rows, 2},
        {size + "rows\n1,1\n5\n3\n", non_error::no_columns, 6},
        {size + "rows\n1,1\n5\n1\n" + cup_goal, non_error::goal_contradicts_row, 7},
        {size + "columns\n2\n2\n2\n2\n1\n" + cup_goal, non_error::goal_contradicts_clues, 9},
    };
    for (const case_& c : cases) {
        non_puzzle puzzle;
        non_refusal refusal;
        EXPECT_FALSE(read_non_form(c.text, puzzle, refusal)) << c.text;
        EXPECT_EQ(refusal.error, c.error) << c.text;
        EXPECT_EQ(refusal.line, c.line) << c.text;
        EXPECT_FALSE(refusal.words.empty()) << c.text;
    }
}

TEST(non_format, read_written_and_read_again) {
    non_puzzle puzzle;
    // The refusal starts with stale values to prove that a successful read sets the error back to
    // none.
    non_refusal refusal{non_error::bad_size, 9, "left from before"};
    // The text has no rows or columns section, so both clue lists checked below must come from the
    // goal.
    ASSERT_TRUE(read_non_form(
        std::string("title \"a \\\"cup\\\"\"\nby me\nrotate 1\n") + cup_size + cup_goal, puzzle,
        refusal));
    EXPECT_EQ(refusal.error, non_error::none);
    EXPECT_EQ(puzzle.title, "a \"cup\"");
    EXPECT_EQ(puzzle.by, "me");
    EXPECT_TRUE(puzzle.puzzle.rotated);
    EXPECT_EQ(puzzle.puzzle.rows, (runs{{1, 1}, {5}, {3}}));
    EXPECT_EQ(puzzle.puzzle.columns, (runs{{2}, {2}, {2}, {2}, {2}}));
    ASSERT_TRUE(puzzle.goal);

    // The writer keeps its own order and style: rotate moves below the size, the bare name gets
    // quotes, and the derived clues are written out beside the goal.
    std::string written = write_non_form(puzzle);
    EXPECT_EQ(written,
              "title \"a \\\"cup\\\"\"\nby \"me\"\nwidth 5\nheight 3\nrotate 1\n\nrows\n1,1\n5\n3\n"
              "\ncolumns\n2\n2\n2\n2\n2\n\ngoal \"100011111101110\"\n");
    non_puzzle again;
    ASSERT_TRUE(read_non_form(written, again, refusal));
    EXPECT_EQ(again.puzzle, puzzle.puzzle);
    EXPECT_EQ(again.title, puzzle.title);
    EXPECT_EQ(again.goal->filled, puzzle.goal->filled);
}

TEST(clue_lists, a_picture_gives_its_runs) {
    picture image{4, 2, {1, 1, 0, 1, 0, 0, 0, 0}};
    puzzle_data clues = clues_of_picture(image);
    // A line without filled cells gives an empty list, not a 0: row 0 is 1,1,0,1 and gives 2,1,
    // while row 1 gives nothing.
    EXPECT_EQ(clues.rows, (runs{{2, 1}, {}}));
    EXPECT_EQ(clues.columns, (runs{{1}, {1}, {}, {1}}));
    EXPECT_TRUE(picture_fits(image, clues));
    // Column 2 is blank in the picture, so asking for a run of 1 there must break the fit.
    clues.columns[2] = {1};
    EXPECT_FALSE(picture_fits(image, clues));
}

}  // namespace
