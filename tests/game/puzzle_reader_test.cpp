// SPDX-License-Identifier: MIT
#include "game/puzzle_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "tests/support/puzzle_checks.h"
#include "tests/support/test_machine.h"

namespace {

// Checks how puzzle files become the global model, in two forms: .PZQ files with blocks of row and
// column lines, and .TXT files with a size line, a drawn grid and lines of column numbers. Most
// tests pass bytes to load, which stores them as a file, runs load_puzzle and compares the message
// boxes; the test then looks at the counts, clue lists, hint_text, rotate_flag and board_cells.
// These globals keep their values between loads, so tests set them beforehand to see what a load
// resets. Tests that need slot counts before they are raised to 3 call read_puzzle directly.
const std::string square = "\x81\xA0";  // □
const std::string filled = "\x81\xA1";  // ■
const std::string times = "\x81\x7E";   // ×
const std::string wide_space = "\x81\x40";
const std::string kanji = "\x8A\xBF";  // 漢

// Read in binary, so line ends and two-byte characters arrive unchanged. A file that cannot be
// opened gives an empty string and shows up as failed expectations in the test.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(TAVIK_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The two builders differ in their line ends, CR LF in grid_file and a bare LF in block_file, so
// both kinds pass through the reader.
class puzzle_reader : public puzzle_file_test {
  protected:
    // Loads bytes saved under file_name; a message box expected on the way gets an Enter key.
    int load(const std::string& file_name, const std::string& bytes,
             const char* expected_box = nullptr) {
        machine.write_file(file_name, bytes);
        return load_named(file_name, expected_box);
    }

    // Loads a name without writing a file first, which is what the tests for missing files need.
    int load_named(const std::string& file_name, const char* expected_box = nullptr) {
        front.boxes.clear();
        fill_screen(false);
        // The key has to be waiting before the load, because the message box asks for it inside
        // load_puzzle. 0x1C0D is Enter.
        if (expected_box != nullptr) front.keys.push_back(0x1C0D);
        // load_puzzle gets a buffer and not the constant text because it changes the name in
        // place: nothere.pzq comes back as NOTHERE.PZQ.
        copy_text(name, file_name.c_str(), name_size);
        int result = load_puzzle(name);
        std::vector<std::string> wanted;
        if (expected_box != nullptr) wanted.push_back(std::string(expected_box) + "/Hit any key");
        // The whole list is compared, so a box nobody expected fails the test just as a missing
        // one does.
        EXPECT_EQ(front.boxes, wanted);
        return result;
    }

    // The size of the given list is also the expected row_count. Rows added to reach the minimum
    // of 3 must therefore be listed as empty lists.
    void expect_rows(const std::vector<list>& rows) {
        EXPECT_EQ(row_count, static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            EXPECT_EQ(row_list(r), rows[r]) << "row " << r;
    }
    void expect_columns(const std::vector<list>& columns) {
        EXPECT_EQ(col_count, static_cast<int>(columns.size()));
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            EXPECT_EQ(col_list(c), columns[c]) << "column " << c;
    }
    void expect_empty_three_by_three() {
        EXPECT_EQ(row_count, 3);
        EXPECT_EQ(col_count, 3);
        EXPECT_EQ(row_clue_slots, 3);
        EXPECT_EQ(col_clue_slots, 3);
        // The whole arrays are checked, not just the 3 by 3 part, so clues or cells left over from
        // an earlier puzzle are found too.
        for (std::uint8_t entry : row_clues) ASSERT_EQ(entry, 0);
        for (std::uint8_t entry : col_clues) ASSERT_EQ(entry, 0);
        for (std::uint8_t cell : board_cells) ASSERT_EQ(cell, 0);
    }

    // A grid-form file of the given size line, grid rows of squares and column lines.
    static std::string grid_file(const std::string& size_line, const std::vector<std::string>& rows,
                                 const std::vector<std::string>& column_lines) {
        std::string text = size_line + "\r\n";
        for (const auto& row : rows) text += row + "\r\n";
        for (const auto& line : column_lines) text += line + "\r\n";
        return text;
    }

    // A block-form file of the given row and column lines.
    static std::string block_file(const std::vector<std::string>& rows,
                                  const std::vector<std::string>& columns,
                                  const std::string& header = "") {
        // The header goes in front of the first brace. Rows {"1"} and columns {"2"} give the lines
        // {, 1, }, {, 2, }.
        std::string text = header + "{\n";
        for (const auto& row : rows) text += row + "\n";
        text += "}\n{\n";
        for (const auto& column : columns) text += column + "\n";
        return text + "}\n";
    }
};

// The cup as a person would draw it: six columns, four rows.
const std::vector<list> cup_rows = {{2, 2}, {4}, {1}, {4}};
// Columns and rows describe the same picture; both add up to 13 filled cells.
const std::vector<list> cup_columns = {{1, 1}, {2, 1}, {1, 1}, {1, 1}, {2, 1}, {1}};
// Split before the b, which is a hex digit and would otherwise be taken into the escape in front
// of it.
const std::string cup_hint =
    "\x83J\x83"
    "b\x83v";  // カップ

// The old hint and the set rotate_flag must not survive: the file brings its own hint, and without
// a rotate line the flag goes back to 0.
TEST_F(puzzle_reader, block_fixture_reads_the_cup_example) {
    rotate_flag = 1;
    std::strcpy(hint_text, "old");
    ASSERT_EQ(load("CUP.PZQ", fixture("cup.pzq")), 0);
    expect_rows({{1, 1}, {5}, {3}});
    expect_columns({{2}, {2}, {2}, {2}, {2}});
    EXPECT_STREQ(hint_text, "a cup");
    EXPECT_EQ(rotate_flag, 0);
    EXPECT_EQ(row_clue_slots, 3);  // raised from 2
    EXPECT_EQ(col_clue_slots, 3);
}

TEST_F(puzzle_reader, block_fixture_with_letter_markers_comments_and_wide_colon) {
    ASSERT_EQ(load("MARKERS.PZQ", fixture("markers.pzq")), 0);
    expect_rows(cup_rows);
    expect_columns(cup_columns);
    EXPECT_EQ(hint_text, cup_hint);  // the later hint line wins over "; drawn: by hand"
    EXPECT_EQ(rotate_flag, 1);
}

// The same two puzzles as in the block tests above, written as grids, so the expected lists are
// the same for both forms.
TEST_F(puzzle_reader, grid_fixtures_read_like_the_block_form) {
    ASSERT_EQ(load("CUP.TXT", fixture("cup.txt")), 0);
    expect_rows({{1, 1}, {5}, {3}});
    expect_columns({{2}, {2}, {2}, {2}, {2}});
    EXPECT_STREQ(hint_text, "a cup");

    ASSERT_EQ(load("CELLS.TXT", fixture("cup_cells.txt")), 0);
    expect_rows(cup_rows);
    expect_columns(cup_columns);  // the line after the blank one is not read
    EXPECT_EQ(hint_text, cup_hint);
    EXPECT_EQ(rotate_flag, 1);
}

// read_number skips leading blanks and tabs, takes a sign, stops at the first character that is no
// digit, and gives 0 when there is none. For the 20 nines just the low eight bits are compared:
// 10^20 is a multiple of 256, so one less ends in 255.
TEST_F(puzzle_reader, numbers_and_clue_line_pieces) {
    EXPECT_EQ(read_number("  \t7"), 7);
    EXPECT_EQ(read_number("+5"), 5);
    EXPECT_EQ(read_number("-3"), -3);
    EXPECT_EQ(read_number("12x4"), 12);
    EXPECT_EQ(read_number("x"), 0);
    EXPECT_EQ(read_number(""), 0);
    EXPECT_EQ(read_number("99999999999999999999") & 0xFF, 255);  // 10^20 - 1, no overflow trap

    struct piece_case {
        const char* text;
        int pieces;
        list stored;  // up to the first 0
    };
    // The result counts pieces, while the list holds their values up to the first 0, so the two
    // can differ. In "3,1,\n" the line end is a third piece with the value 0; in "3,1\n" it
    // belongs to the 1. Runs of separators count once. Entries are bytes, so 256 is stored as 0
    // and hides the 44 that comes from 300.
    const piece_case cases[] = {
        {"3,1,\n", 3, {3, 1}},  // the line end after the last comma is a piece of its own
        {"3,1\n", 2, {3, 1}},
        {",,3..4 \t5\n", 3, {3, 4, 5}},
        {"1\xA4"
         "2\xA5"
         "3",
         3,
         {1, 2, 3}},
        {"\n", 1, {}},
        {"", 0, {}},
        {" , ", 0, {}},
        {"-1,256,300", 3, {255}},  // low eight bits: 255, 0 (ends the list), 44
        {"1\x82\xA4"
         "2",
         2,
         {1, 2}},  // byte split: the trail byte 0xA4 separates
    };
    for (const auto& test : cases) {
        std::uint8_t entries[max_clues] = {};
        EXPECT_EQ(read_clue_line(test.text, entries), test.pieces) << test.text;
        EXPECT_EQ(clue_list(entries), test.stored) << test.text;
    }
    // Four entries more than a clue list holds, so that a store past its end would be seen. Of the
    // 22 numbers the first 20 are kept and counted.
    std::uint8_t entries[max_clues + 4] = {};
    EXPECT_EQ(read_clue_line("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", entries),
              20);
    EXPECT_EQ(entries[19], 20);
    EXPECT_EQ(entries[20], 0);  // nothing stored past the list
    std::uint8_t low_bits[max_clues] = {};
    read_clue_line("-1,300", low_bits);
    EXPECT_EQ(low_bits[0], 255);
    EXPECT_EQ(low_bits[1], 44);
}

// The comma at the end of "3,1," adds a piece, so the slot count is 3 although no row has more
// than two numbers. In the second file four numbers and such a comma make 5.
TEST_F(puzzle_reader, block_slot_counts_follow_the_stored_pieces) {
    machine.write_file("A.PZQ", block_file({"3,1,", "3,1", "1"}, {"1", "1", "1"}));
    copy_text(name, "A.PZQ", name_size);
    ASSERT_EQ(read_puzzle(name), 0);  // no raising to 3 here
    EXPECT_EQ(row_clue_slots, 3);
    EXPECT_EQ(col_clue_slots, 1);
    expect_rows({{3, 1}, {3, 1}, {1}});

    ASSERT_EQ(load("B.PZQ", block_file({"1,2,3,4,", "1", "1"}, {"1", "1", "1"})), 0);
    EXPECT_EQ(row_clue_slots, 5);
}

// Empty lines and lines starting with ; or * are passed over. A line with 0 does count: it is how
// a row without any filled cell is written.
TEST_F(puzzle_reader, block_empty_lines_and_comments_make_no_row) {
    ASSERT_EQ(
        load("A.PZQ", block_file({"", "1", "; note", "", "*", "2", "0", ""}, {"1", "", "1", "1"})),
        0);
    expect_rows({{1}, {2}, {}});
    expect_columns({{1}, {1}, {1}});
}

TEST_F(puzzle_reader, block_header_lines) {
    struct header_case {
        std::string header;
        std::string hint;
        int rotate;
    };
    // The hint is what follows the first colon, with a leading blank kept, and a later line with a
    // colon replaces an earlier one. The key word rotate is tested in small letters at the start
    // of the line, so "hint:rotate=1" is a hint. In the last case the bytes 0x81 and F look like
    // the full-width colon, but 0x81 is the second half of the character before them.
    const header_case cases[] = {
        {"hint:a cup\n;made: 1997\n", " 1997", 0},  // a comment with ":" replaces the hint
        {"hint:a:b\n", "a:b", 0},
        {"\x83q\x83\x93\x83g\x81"
         "F\x8A\xBF:x\n",
         "x", 0},  // ASCII ":" wins over an earlier "："
        {"rotate=1\nhint:\n", "", 1},
        {"rotate= 3\n", "", 3},
        {"rotate=x\n", "", 0},
        {"Rotate=1\n", "", 0},
        {"hint:rotate=1\n", "rotate=1", 0},
        {"\x88\x81"
         "F1\n",
         "", 0},  // 0x81 as a trail byte does not start a full-width colon
    };
    for (const auto& test : cases) {
        // A value no case expects, so each load has to set the flag itself, to 0 when no rotate
        // line with a number is found.
        rotate_flag = 9;
        ASSERT_EQ(load("H.PZQ", block_file({"1", "1", "1"}, {"1", "1", "1"}, test.header)), 0);
        EXPECT_EQ(hint_text, test.hint) << test.header;
        EXPECT_EQ(rotate_flag, test.rotate) << test.header;
    }
}

TEST_F(puzzle_reader, block_sections_accept_letters_and_braces_mixed) {
    // Xtra opens the rows as { would, and End closes the columns as } would. The line between the
    // two blocks and the 5 after the end leave no trace in the model.
    ASSERT_EQ(load("A.PZQ", "hint:x\nXtra\n1\n2\n3\n}\njunk 7\n{\n1\n1\n1\n1\nEnd\n5\n"), 0);
    expect_rows({{1}, {2}, {3}});
    expect_columns({{1}, {1}, {1}, {1}});

    // Y opens the columns directly, without a line that closes the rows first. The 7 after the
    // closing brace is not read.
    ASSERT_EQ(load("B.PZQ", "X\n1\n1\n1\nY\n2\n2\n2\n}\n7\n"), 0);
    expect_rows({{1}, {1}, {1}});
    expect_columns({{2}, {2}, {2}});

    // The end of the file ends every section.
    ASSERT_EQ(load("C.PZQ", "{\n1\n1\n1\n1"), 0);
    // The last 1 has no line end and still makes a fourth row; in the grid form such a line is
    // dropped. The columns never came, and their count is raised to 3.
    expect_rows({{1}, {1}, {1}, {1}});
    EXPECT_EQ(col_count, 3);
}

TEST_F(puzzle_reader, block_forty_columns_fit_and_forty_one_are_too_large) {
    std::vector<std::string> columns(40, "1");
    ASSERT_EQ(load("A.PZQ", block_file({"1", "1", "1"}, columns)), 0);
    EXPECT_EQ(col_count, 40);

    columns.push_back("1");
    // Both start with the opposite of what is expected. After the failure the hint is empty,
    // neither the old nor the new one, while rotate_flag keeps the value read from the file.
    rotate_flag = 0;
    std::strcpy(hint_text, "old");
    EXPECT_EQ(load("B.PZQ", block_file({"1", "1", "1"}, columns, "hint:new\nrotate=1\n"),
                   "too large question"),
              1);
    expect_empty_three_by_three();
    EXPECT_STREQ(hint_text, "");
    EXPECT_EQ(rotate_flag, 1);
}

TEST_F(puzzle_reader, size_test_limits) {
    struct size_case {
        int rows, columns, row_pieces, column_pieces;
        bool fits;
    };
    // Clue slots and cells share the room. In these cases a puzzle fits while columns plus row
    // slots come to at most 43 and rows plus column slots to at most 33: 23 + 20 fits, 24 + 20
    // does not, and 30 + 3 fits, 30 + 4 does not. With 31 rows even one column number is too many.
    const size_case cases[] = {
        {30, 10, 1, 3, true},  {30, 10, 1, 4, false}, {31, 10, 1, 1, false},  {20, 40, 3, 1, true},
        {20, 40, 4, 1, false}, {10, 23, 20, 1, true}, {10, 24, 20, 1, false}, {3, 3, 20, 20, true},
    };
    for (const auto& test : cases) {
        // A 1 followed by n - 1 times ",1" gives exactly n pieces; with no comma at the end the
        // line end adds none.
        std::string row_line = "1" + repeat(",1", test.row_pieces - 1);
        std::string column_line = "1" + repeat(",1", test.column_pieces - 1);
        std::vector<std::string> rows(test.rows, row_line);
        std::vector<std::string> columns(test.columns, column_line);
        int result =
            load("S.PZQ", block_file(rows, columns), test.fits ? nullptr : "too large question");
        EXPECT_EQ(result, test.fits ? 0 : 1) << test.rows << " x " << test.columns;
        if (test.fits) {
            EXPECT_EQ(row_count, test.rows);
            EXPECT_EQ(col_count, test.columns);
        }
    }
}

// Pieces of a long line are not joined again, so a row line of more than 199 bytes turns into
// several rows and moves the ones after it down.
TEST_F(puzzle_reader, block_long_lines_arrive_in_pieces_of_199_bytes) {
    // The first 199 bytes are one row, the rest of the line another.
    std::string long_line = "1" + std::string(198, ' ') + "2,3";
    ASSERT_EQ(load("L.PZQ", block_file({long_line, "4"}, {"1", "1", "1"})), 0);
    expect_rows({{1}, {2, 3}, {4}});
}

// A missing file is noticed before anything is reset. Clues, counts, hint, flag and board all keep
// the values from before, and only the name buffer is changed. The second load checks the same for
// the grid form.
TEST_F(puzzle_reader, file_not_found_leaves_the_model_alone) {
    ASSERT_EQ(load("CUP.PZQ", fixture("cup.pzq")), 0);
    rotate_flag = 1;
    board_cells[0] = cell_filled;
    EXPECT_EQ(load_named("nothere.pzq", "file not found"), 1);
    EXPECT_STREQ(name, "NOTHERE.PZQ");
    expect_rows({{1, 1}, {5}, {3}});
    EXPECT_EQ(col_count, 5);
    EXPECT_STREQ(hint_text, "a cup");
    EXPECT_EQ(rotate_flag, 1);
    EXPECT_EQ(board_cells[0], cell_filled);

    EXPECT_EQ(load_named("nothere.txt", "file not found"), 1);
    EXPECT_EQ(col_count, 5);
}

TEST_F(puzzle_reader, grid_size_lines) {
    struct size_line_case {
        std::string line;
        int width;  // 0: no size line, "format error"
    };
    // The line has to start with the bracket and be closed. Blanks may stand before a number but
    // not between a number and the x, and full-width digits, brackets and x are accepted. Widths
    // outside 3 to 40 and heights outside 3 to 30 are refused.
    const size_line_case cases[] = {
        {"[5" + times + "3]", 5},
        {"[5X3]", 5},
        {"[5x3] and more", 5},
        {"[ 5x 3]", 5},
        {"\x81\x6D\x82\x50\x82\x54" + times + "\x82\x50\x82\x4F\x81\x6E", 15},  // ［１５×１０］
        {"\x81\x6D\x82\x50\x82\x54\x82\x98\x82\x50\x82\x4F\x81\x6E", 15},  // ［１５ｘ１０］
        {"[15 x 10]", 0},
        {"[5*3]", 0},
        {"[5x3", 0},
        {" [5x3]", 0},
        {"[41x10]", 0},
        {"[2x10]", 0},
        {"[10x31]", 0},
        {"[10x2]", 0},
        {"[-5x3]", 0},
        {"[99999999999x3]", 0},
    };
    for (const auto& test : cases) {
        rotate_flag = 1;
        int result = load("S.TXT", grid_file(test.line, {square + "1"}, {" 1"}),
                          test.width == 0 ? "format error" : nullptr);
        if (test.width != 0) {
            EXPECT_EQ(result, 0) << test.line;
            EXPECT_EQ(col_count, test.width) << test.line;
            // The height in the size line does not set row_count: "[15x10]" in full-width
            // characters with a single grid line gives 3 rows, not 10.
            EXPECT_EQ(row_count, 3) << test.line;  // one grid line, raised to 3
            EXPECT_EQ(row_list(0), list{1}) << test.line;
        } else {
            EXPECT_EQ(result, 1) << test.line;
            // A format error still resets rotate_flag, which was 1 before the load.
            EXPECT_EQ(rotate_flag, 0) << test.line;
        }
    }
}

// The search for a size line ends at the first line that starts like one but does not pass, so the
// correct line behind it is never reached.
TEST_F(puzzle_reader, grid_bad_size_line_stops_even_when_a_good_one_follows) {
    ASSERT_EQ(load("A.TXT", fixture("cup.txt")), 0);
    std::string file = "[41x10]\r\n" + grid_file("[5x3]", {square + "1"}, {" 1"});
    EXPECT_EQ(load("B.TXT", file, "format error"), 1);
    expect_rows({{1, 1}, {5}, {3}});  // the previous puzzle stays

    EXPECT_EQ(load("C.TXT", "[15 x 10]\r\n" + square + "1\r\n", "format error"), 1);
    EXPECT_EQ(load("D.TXT", "", "format error"), 1);
    // A size line cut off by the end of the file is not read.
    EXPECT_EQ(load("E.TXT", "[5x3]", "format error"), 1);
}

TEST_F(puzzle_reader, grid_header_and_lines_before_the_grid) {
    // Header tests in order: size line, rotate, hint; a hint may also stand after the size line.
    std::string file = "hint:first\r\nrotate=1\r\n[4x3]\r\nignored line\r\nhint:second\r\n" +
                       repeat(square, 4) + "2\r\n" + repeat(filled, 4) + "4\r\n 1 1 2 2\r\n";
    // The line between the size line and the grid is passed over, and the second hint replaces the
    // first. The grid has two lines, so an empty third row is added.
    ASSERT_EQ(load("A.TXT", file), 0);
    EXPECT_STREQ(hint_text, "second");
    EXPECT_EQ(rotate_flag, 1);
    expect_rows({{2}, {4}, {}});
    expect_columns({{1}, {1}, {2}, {2}});

    // The full-width colon works as well, and an empty line is the first grid row.
    file = "[3x3]\r\n\x83q\x83\x93\x83g\x81\x46" + kanji + "\r\n\r\n" + square +
           "1\xA5"
           "1\r\n" +
           " 3 1 1\r\n";
    // The hint stands after the size line here. The empty line below it already counts as row 0,
    // which moves the clue 1 1 to row 1.
    ASSERT_EQ(load("B.TXT", file), 0);
    EXPECT_EQ(hint_text, kanji);
    expect_rows({{}, {1, 1}, {}});
    expect_columns({{3}, {1}, {1}});

    // A line that starts with another two-byte character does not begin the grid.
    file = "[3x3]\r\n" + times + "junk\r\n" + filled + "2\r\n 1 1\r\n";
    // The × line is skipped, and the filled square in the next line starts the grid. The column
    // line gives two numbers for three columns, so the last list is empty.
    ASSERT_EQ(load("C.TXT", file), 0);
    expect_rows({{2}, {}, {}});
    expect_columns({{1}, {1}, {}});

    // "rotate=" without a number is no rotate line, so its colon makes it a hint line.
    rotate_flag = 1;
    // The flag was set to 1 just before and has to come back as 0, so the failed rotate line still
    // leaves the reset in force.
    ASSERT_EQ(load("D.TXT", "rotate=x:late\r\n" + grid_file("[3x3]", {square + "1"}, {" 1"})), 0);
    EXPECT_STREQ(hint_text, "late");
    EXPECT_EQ(rotate_flag, 0);
}

TEST_F(puzzle_reader, grid_rows_skip_every_leading_two_byte_cell) {
    std::string file = "[5x3]\r\n" + filled + times + wide_space + square +
                       "\x81\x45"
                       "3.1\r\n" +
                       square + square +
                       "1\xA5"
                       "2\xA5"
                       "3\r\n" +
                       square + "\r\n" + filled + "9\r\n 1 1 1 1 1\r\n";
    // The drawn cells may be any two-byte characters, in any number; the clue begins at the first
    // single-byte character after them. A line of cells without numbers is an empty row, not the
    // end of the grid.
    ASSERT_EQ(load("A.TXT", file), 0);
    expect_rows({{3, 1}, {1, 2, 3}, {}, {9}});
    EXPECT_EQ(row_clue_slots, 3);

    // A grid line with more than 20 numbers keeps 20.
    std::string many = square;
    // The values run from 1 to 10 and never reach 0, which would end the stored list early and
    // hide the limit of 20.
    for (int i = 1; i <= 25; ++i) many += std::to_string(i % 10 + 1) + "\xA5";
    ASSERT_EQ(load("B.TXT", "[3x3]\r\n" + many + "\r\n" + square + "1\r\n 1\r\n"), 0);
    EXPECT_EQ(row_list(0).size(), 20u);
    EXPECT_EQ(row_clue_slots, 20);
}

TEST_F(puzzle_reader, grid_column_fields_are_two_bytes_wide) {
    struct field_case {
        std::string line;  // the second column-number line, after " 1 1 1 1 1"
        list second;       // entry 1 of columns 0 to 4
    };
    // The line is cut into pairs of bytes, one pair for each column. "3    7" is "3 ", "  ", " 7"
    // and gives 3, 0, 7. A full-width space fills one pair and counts as 0, as does "xx". In the
    // last case five pairs are used and the remaining digits lie beyond the width.
    const field_case cases[] = {
        {wide_space + " 2" + wide_space + " 1", {0, 2, 0, 1, 0}},
        {"12 3 4 5 6", {12, 3, 4, 5, 6}},
        {"3    7", {3, 0, 7, 0, 0}},
        {" 7 5", {7, 5, 0, 0, 0}},
        {" 7 ", {7, 0, 0, 0, 0}},
        {" 75", {7, 5, 0, 0, 0}},
        {" 7\t5 5", {7, 0, 0, 0, 0}},  // a control byte ends the reading
        {" 7xx 5", {7, 0, 5, 0, 0}},
        {"12345678901234", {12, 34, 56, 78, 90}},
    };
    for (const auto& test : cases) {
        std::string file = grid_file("[5x3]", {square + "1"}, {" 1 1 1 1 1", test.line});
        ASSERT_EQ(load("A.TXT", file), 0) << test.line;
        EXPECT_EQ(col_clue_slots, 3);
        for (int c = 0; c < 5; ++c) {
            // Column c has its list at c * max_clues, and line n of the column numbers supplies
            // entry n. Entry 0 comes from the first line and must not be disturbed by the second.
            EXPECT_EQ(col_clues[c * max_clues], 1) << test.line;
            EXPECT_EQ(col_clues[c * max_clues + 1], test.second[c]) << test.line << " column " << c;
        }
    }
}

TEST_F(puzzle_reader, grid_column_numbers_end_where_they_should) {
    struct end_case {
        std::vector<std::string> lines;
        int slots;  // col_clue_slots before raising
    };
    // The column numbers end at a line whose values add up to 0, at an empty line, or at one
    // starting with a character like x. The lines behind it are ignored even when they are well
    // formed. The sum is what counts: 1, -1 and 0 end the reading although two of them are not 0.
    const end_case cases[] = {
        {{" 1 1 1", " 2 2 2", " 3 3 3", " 4 4 4"}, 4},
        {{" 1 1 1", "      ", " 3 3 3"}, 1},  // a line adding up to 0
        {{" 1 1 1", "", " 3 3 3"}, 1},
        {{" 1 1 1", "x 3 3", " 3 3 3"}, 1},
        {{"1 1 1 ", wide_space + " 1 1"}, 2},
        {{"x1 1 1"}, 0},
        {{}, 0},
        {{" 1 1 1", " 1-1 0", " 2 2 2"}, 1},  // values 1, -1, 0 add up to 0
    };
    for (const auto& test : cases) {
        machine.write_file("E.TXT", grid_file("[3x3]", {square, square, square}, test.lines));
        copy_text(name, "E.TXT", name_size);
        // Read without load_puzzle, which would raise the counts of 0, 1 and 2 to 3 and make these
        // cases look alike.
        ASSERT_EQ(read_puzzle(name), 0);
        EXPECT_EQ(col_clue_slots, test.slots) << (test.lines.empty() ? "" : test.lines[0]);
    }
    // After 20 lines the column numbers stop.
    std::vector<std::string> lines(25, " 1 1 1");
    machine.write_file("T.TXT", grid_file("[3x3]", {square}, lines));
    copy_text(name, "T.TXT", name_size);
    ASSERT_EQ(read_puzzle(name), 0);
    // 25 lines are offered, but a clue list holds 20 entries.
    EXPECT_EQ(col_clue_slots, 20);
    EXPECT_EQ(col_list(0).size(), 20u);

    // A last column line without a line end is not used, nor is such a grid line.
    ASSERT_EQ(load("U.TXT", "[3x3]\r\n" + square + "1\r\n 1 1 1\r\n 2 2 2"), 0);
    // The line with the 2s was cut off by the end of the file. Had it been used, the lists would
    // be {1, 2}.
    expect_columns({{1}, {1}, {1}});
    ASSERT_EQ(load("V.TXT", "[3x3]\r\n" + square + "1\r\n" + square + "2"), 0);
    expect_rows({{1}, {}, {}});
}

// Here the row count comes from the grid lines themselves. A 31st line fails the load even though
// the size line names a height of 30, and the model ends up as an empty 3 by 3 puzzle.
TEST_F(puzzle_reader, grid_thirty_grid_lines_fit_and_thirty_one_are_too_large) {
    std::vector<std::string> rows(30, square + "1");
    ASSERT_EQ(load("A.TXT", grid_file("[3x30]", rows, {" 1 1 1"})), 0);
    EXPECT_EQ(row_count, 30);

    rows.push_back(square + "1");
    std::strcpy(hint_text, "previous");
    EXPECT_EQ(load("B.TXT", "hint:new\r\nrotate=1\r\n" + grid_file("[3x30]", rows, {" 1 1 1"}),
                   "too large question"),
              1);
    expect_empty_three_by_three();
    EXPECT_STREQ(hint_text, "previous");  // the grid form sets the hint only on success
    EXPECT_EQ(rotate_flag, 1);
}

// Six numbers for a width of 4: the last two are dropped, and the puzzle does not grow to fit
// them.
TEST_F(puzzle_reader, grid_width_comes_from_the_size_line) {
    ASSERT_EQ(load("A.TXT", grid_file("[4x3]", {square + "1"}, {" 1 2 3 4 5 6"})), 0);
    expect_columns({{1}, {2}, {3}, {4}});
}

TEST_F(puzzle_reader, text_lines_end_at_cr_lf_or_both) {
    machine.write_file("L.TXT", "a\rb\nc\r\nd\n\re\r");
    machine.write_file("M.TXT", "\nx");
    dos_file* file = dos_open("L.TXT", "rb");
    ASSERT_NE(file, nullptr);
    char line[8];
    std::vector<std::string> lines;
    while (read_text_line(line, sizeof line, file) != nullptr) lines.push_back(line);
    // CR LF is one line end, but LF CR is two. The CR after "d\n" therefore ends an empty line of
    // its own, which is the "" before e.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    dos_close(file);

    // The carriage return is remembered across calls on one stream only.
    file = dos_open("L.TXT", "rb");
    // Two streams are read in turn. The first stops right after a CR, and the second begins with
    // an LF, which must not be swallowed as the other half of a CR LF.
    dos_file* other = dos_open("M.TXT", "rb");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(read_text_line(line, sizeof line, file), nullptr);  // "a", ends at CR
    ASSERT_NE(read_text_line(line, sizeof line, other), nullptr);
    EXPECT_STREQ(line, "");  // the LF of another stream is a line end of its own
    // At the end of the file the result is null even though bytes were read. They are still in the
    // buffer, but a caller that goes by the result drops the unfinished line.
    EXPECT_EQ(read_text_line(line, sizeof line, other), nullptr);
    EXPECT_STREQ(line, "x");  // cut off by the end of the file
    dos_close(other);
    dos_close(file);

    // A long line comes in pieces of size - 1 bytes; CR LF split over two calls is one end.
    machine.write_file("N.TXT", "abcdefghij\r\nk\r\n");
    file = dos_open("N.TXT", "rb");
    lines.clear();
    // Clears what the line reader still remembers from the streams closed above before a new one
    // is read.
    forget_text_line_state();
    char small[6];
    while (read_text_line(small, sizeof small, file) != nullptr) lines.push_back(small);
    // Ten letters fill two pieces of five exactly, so the line end is left for the third call,
    // which returns an empty line. The LF after it is skipped at the start of the fourth call.
    EXPECT_EQ(lines, (std::vector<std::string>{"abcde", "fghij", "", "k"}));
    dos_close(file);

    machine.write_file("O.TXT", "ab\r");
    file = dos_open("O.TXT", "rb");
    char three[3];
    ASSERT_NE(read_text_line(three, sizeof three, file), nullptr);
    EXPECT_STREQ(three, "ab");
    // An empty line is a valid result and differs from null. The CR could not be read together
    // with "ab", because that piece had already filled the buffer.
    ASSERT_NE(read_text_line(three, sizeof three, file), nullptr);  // the CR after the piece
    EXPECT_STREQ(three, "");
    EXPECT_EQ(read_text_line(three, sizeof three, file), nullptr);
    dos_close(file);
}

TEST_F(puzzle_reader, hints_are_trimmed_and_cut) {
    const std::string thirty_kanji = repeat(kanji, 30);
    const std::string sixty = repeat("abcdefghij", 6);
    struct hint_case {
        std::string text;
        std::string cleaned;
    };
    // Control characters at the front go, a blank there stays, and blanks at the end go. A text of
    // up to 49 bytes is kept whole. A longer one is cut after its first sentence if that is short
    // enough, otherwise at 48 bytes. A two-byte character is not split: 47 letters and a kanji
    // make 49 bytes. The full stop in "a." ends a sentence even with no blank behind it.
    const hint_case cases[] = {
        {"", ""},
        {"\n", ""},
        {"\nabc", ""},
        {"\t\x01 a b \t\r\n", " a b"},
        {"   \t ", ""},
        {std::string(49, 'x'), std::string(49, 'x')},
        {sixty, sixty.substr(0, 48)},
        {thirty_kanji, repeat(kanji, 24)},
        {std::string(47, 'a') + thirty_kanji, std::string(47, 'a') + kanji},  // 49 bytes
        {"A cup. Then " + sixty, "A cup."},
        {"\x83J\x83"
         "b\x83v\x81\x42" +
             sixty,
         "\x83J\x83"
         "b\x83v\x81\x42"},  // カップ。
        {"\x83J\x83"
         "b\x83v\x81\x44" +
             sixty,
         "\x83J\x83"
         "b\x83v\x81\x44"},  // カップ．
        // A first sentence still too long goes on to the next rule.
        {sixty + "\x81\x42" + "b. c", sixty.substr(0, 48)},
        {"a" + sixty + ". " + "\x81\x42" + sixty, "a" + sixty.substr(0, 47)},
        {"a." + sixty + "\x81\x44", "a."},
    };
    for (const auto& test : cases) {
        char text[300] = {};
        copy_text(text, test.text.c_str(), sizeof text);
        clean_hint(text, 49);
        EXPECT_EQ(std::string(text), test.cleaned) << test.text;
    }

    // Through a file, both forms.
    ASSERT_EQ(load("A.PZQ", block_file({"1", "1", "1"}, {"1", "1", "1"}, "hint:" + sixty + "\n")),
              0);
    EXPECT_EQ(std::string(hint_text), sixty.substr(0, 48));
    ASSERT_EQ(load("B.TXT", "hint:" + thirty_kanji + "\r\n" + grid_file("[3x3]", {square}, {" 1"})),
              0);
    EXPECT_EQ(std::string(hint_text), repeat(kanji, 24));
}

TEST_F(puzzle_reader, pic_txt_is_grid_form_with_pic_pza_as_its_answer) {
    machine.write_file("PIC.PZA", "12000\r\n00000\r\n00002\r\n");
    // Cell 39 is in row 0, far to the right of the 5 columns in use. It has to be blank after the
    // load, so the board is cleared beyond the picture as well.
    board_cells[39] = cell_filled;
    ASSERT_EQ(load("PIC.txt", fixture("cup.txt")), 0);
    EXPECT_STREQ(name, "PIC.TXT");
    expect_rows({{1, 1}, {5}, {3}});
    EXPECT_EQ(board_cells[0], cell_dot);
    EXPECT_EQ(board_cells[1], cell_filled);
    // The answer digits 0, 1 and 2 are blank, dot and filled. Cells are addressed with
    // board_stride and not with the puzzle's width, so row 2, column 4 is at 2 * board_stride + 4.
    EXPECT_EQ(board_cells[2 * board_stride + 4], cell_filled);
    EXPECT_EQ(board_cells[39], cell_blank);

    // Without an answer file the board is blank.
    ASSERT_EQ(load("CUP.PZQ", fixture("cup.pzq")), 0);
    for (std::uint8_t cell : board_cells) ASSERT_EQ(cell, 0);
}

// Whatever the bytes, a load ends in a puzzle or in one of the reader's messages.
class puzzle_reader_bad_input : public puzzle_reader {
  protected:
    // Feeds the same bytes to both forms through the two extensions. Which result comes out is
    // left open; the checks hold for either one.
    void load_anything(const std::string& bytes) {
        for (const char* file_name : {"BAD.PZQ", "BAD.TXT"}) {
            // Whether a box will appear is not known beforehand, so spare Enter keys are queued,
            // and what is left is thrown away at the end of the round.
            for (int i = 0; i < 4; ++i) front.keys.push_back(0x1C0D);
            front.boxes.clear();
            fill_screen(false);
            machine.write_file(file_name, bytes);
            copy_text(name, file_name, name_size);
            int result = load_puzzle(name);
            EXPECT_TRUE(result == 0 || result == 1);
            if (result == 1) {
                // A failed load shows exactly one box and a successful one shows none. "file not
                // found" is not among the accepted texts, as the file was just written.
                ASSERT_EQ(front.boxes.size(), 1u) << file_name;
                EXPECT_TRUE(front.boxes[0] == "format error/Hit any key" ||
                            front.boxes[0] == "too large question/Hit any key")
                    << front.boxes[0];
            } else {
                EXPECT_TRUE(front.boxes.empty()) << file_name;
            }
            // These limits are tested after failures too, because a refused file must still leave
            // a model with a usable size.
            EXPECT_GE(row_count, 3);
            EXPECT_LE(row_count, 32);
            EXPECT_GE(col_count, 3);
            EXPECT_LE(col_count, 40);
            EXPECT_LE(std::strlen(hint_text), 49u);
            front.keys.clear();
        }
    }
};

TEST_F(puzzle_reader_bad_input, random_binary_files) {
    // A fixed seed gives the same files in each run, so a failing round can be repeated. Lengths
    // run from 0 to 2999 bytes.
    std::mt19937 random(1997);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 3000), '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        load_anything(bytes);
    }
}

// Lines far longer than the reader's pieces: plain text, a list of 50,000 numbers, a grid line
// with as many, and two-byte characters that may be cut anywhere.
TEST_F(puzzle_reader_bad_input, one_line_of_100000_bytes) {
    load_anything(std::string(100000, 'x') + "\r\n");
    load_anything(repeat("1,", 50000) + "\n");
    load_anything("[5x3]\r\n" + square + repeat("1\xA5", 50000) + "\r\n");
    load_anything("{\n" + repeat(square, 50000) + "\n");
}

// The whole file is one unfinished line. The second text begins like a proper size line, which
// without a line end is not read as one.
TEST_F(puzzle_reader_bad_input, files_without_any_line_end) {
    load_anything(repeat("hint:", 1000));
    load_anything("[5x3]" + repeat(square, 500));
    load_anything(repeat("{1,2}", 1000));
}

TEST_F(puzzle_reader_bad_input, a_thousand_lines) {
    std::vector<std::string> rows(1000, square + square + square +
                                            "1\xA5"
                                            "1");
    load_anything(grid_file("[3x3]", rows, {" 1 1 1"}));
    // load_anything empties the list before each file and handles BAD.TXT last, so this is the box
    // of the grid form.
    EXPECT_EQ(front.boxes, std::vector<std::string>{"too large question/Hit any key"});
    load_anything(repeat(" 1 1 1\r\n", 1000));
    // 65,540 rows would wrap a 16-bit count around to 4.
    EXPECT_EQ(load("W.PZQ", block_file(std::vector<std::string>(65540, "1"), {"1"}),
                   "too large question"),
              1);
}

}  // namespace
