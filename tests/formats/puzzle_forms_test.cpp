// SPDX-License-Identifier: MIT
#include "formats/puzzle_forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/answer_form.h"
#include "game/puzzle_reader.h"
#include "model/puzzle_model.h"
#include "tests/support/test_machine.h"

namespace {

// Copies by iterator, so control bytes such as 0x1A reach the readers unchanged.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

puzzle_error read_block(const std::string& text, puzzle_value& puzzle) {
    return read_block_form(bytes_of(text), puzzle);
}

puzzle_error read_grid(const std::string& text, puzzle_value& puzzle) {
    return read_grid_form(bytes_of(text), puzzle);
}

// The clue table is flat, with max_clues entries for each row, and a 0 ends a shorter list. The
// bound is tested before the entry because a full row has no 0 and the loop would run on into the
// next row's clues.
std::vector<int> row_list(const puzzle_value& puzzle, int row) {
    std::vector<int> list;
    for (int i = 0; i < max_clues && puzzle.row_clues[row * max_clues + i] != 0; ++i)
        list.push_back(puzzle.row_clues[row * max_clues + i]);
    return list;
}

TEST(puzzle_forms, refusals_in_the_readers_words) {
    EXPECT_STREQ(puzzle_error_text(puzzle_error::none), "");
    EXPECT_STREQ(puzzle_error_text(puzzle_error::format_error), "format error");
    EXPECT_STREQ(puzzle_error_text(puzzle_error::too_large), "too large question");
    // The name picks the reader: .TXT means the grid form. The test of the bundled files chooses
    // between the two readers in the same way.
    EXPECT_TRUE(is_grid_form_name("CUP.TXT"));
    EXPECT_FALSE(is_grid_form_name("CUP.PZQ"));
}

TEST(puzzle_forms, a_refused_file_keeps_its_rotate_setting_and_no_clues) {
    // 41 columns: too large; the tables come back empty, the hint unread.
    std::string wide = "hint:wide\nrotate=1\n{\n1\n1\n1\n}\n{\n";
    for (int column = 0; column < 41; ++column) wide += "1\n";
    wide += "}\n";
    puzzle_value puzzle;
    ASSERT_EQ(read_block(wide, puzzle), puzzle_error::too_large);
    EXPECT_EQ(puzzle.rotate, 1);
    // The first block held three good rows, yet they are not kept: a refusal in the column block
    // must clear the rows too.
    EXPECT_EQ(puzzle.row_count, 0);
    EXPECT_EQ(puzzle.col_count, 0);
    EXPECT_STREQ(puzzle.hint, "");
    // ASSERT stops at the first entry that is not 0 instead of reporting each one in the table.
    for (std::uint8_t entry : puzzle.col_clues) ASSERT_EQ(entry, 0);

    puzzle_value grid;
    // The rotate line comes before the point of failure, so its value survives although the
    // missing size line makes the file a format error.
    EXPECT_EQ(read_grid("rotate=1\nno size line\n", grid), puzzle_error::format_error);
    EXPECT_EQ(grid.rotate, 1);
}

TEST(puzzle_forms, the_block_form_is_text_and_the_grid_form_is_bytes) {
    // Carriage returns are dropped and 0x1A ends a block-form file: the row after it is not read.
    puzzle_value block;
    ASSERT_EQ(read_block("{\r\n1,2\r\n3\r\n3\r\n}\r\n{\r\n1\r\n1\r\n1\r\n}\r\n\x1A", block),
              puzzle_error::none);
    EXPECT_EQ(block.row_count, 3);
    EXPECT_EQ(row_list(block, 0), (std::vector<int>{1, 2}));
    puzzle_value cut;
    // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
    // so an unsplit \x1A2 would be a single escape. The closing brace also lies behind the 0x1A,
    // so this shows that an unclosed block still reads without error and keeps its one row.
    ASSERT_EQ(read_block("{\n1\n\x1A"
                         "2\n}\n",
                         cut),
              puzzle_error::none);
    EXPECT_EQ(cut.row_count, 1);

    // In the grid form CR, LF and CR LF each end a line.
    std::string square = "\x81\xA0";
    std::string rows;
    // Each row is three two-byte squares, its clue and a bare CR, while the lines around the rows
    // end in CR LF. A reader that split at LF alone would see the three rows as one line.
    for (int row = 0; row < 3; ++row) rows += square + square + square + "1\r";
    puzzle_value grid;
    ASSERT_EQ(read_grid("hint:three\r\n[3x3]\r\n" + rows + " 1 1 1\r\n", grid), puzzle_error::none);
    EXPECT_EQ(grid.row_count, 3);
    EXPECT_EQ(grid.col_count, 3);
    EXPECT_EQ(grid.col_clue_slots, 1);
    EXPECT_STREQ(grid.hint, "three");
}

TEST(puzzle_forms, writers_give_the_files_bytes_with_dos_line_ends) {
    puzzle_value puzzle;
    puzzle.row_count = 3;
    puzzle.col_count = 3;
    puzzle.row_clue_slots = 2;
    puzzle.col_clue_slots = 1;
    // These are the clues of the picture 101 / 111 / 010. Lists shorter than the two slots are
    // filled up with 0, which ends them, so {3, 0} must be written as a plain 3.
    const std::uint8_t rows[3][2] = {{1, 1}, {3, 0}, {1, 0}};
    for (int row = 0; row < 3; ++row) std::memcpy(puzzle.row_clues + row * max_clues, rows[row], 2);
    const std::uint8_t columns[3] = {2, 2, 2};
    for (int column = 0; column < 3; ++column)
        puzzle.col_clues[column * max_clues] = columns[column];
    copy_text(puzzle.hint, "tee", hint_size);
    puzzle.rotate = 1;

    EXPECT_EQ(write_block_form(puzzle),
              ";TAVIK.EXE Ver.1.33\r\nhint:tee\r\nrotate=1\r\n{\r\n1,1\r\n3\r\n1\r\n}\r\n{\r\n2\r\n"
              "2\r\n2\r\n}\r\n");
    // In a row, 0xA5 separates two clues, so {1, 1} comes out as 1, 0xA5, 1. The column clues
    // stand below the squares, two characters for each two-byte square. The literals are split
    // wherever a digit follows a hex escape, which would otherwise swallow it.
    EXPECT_EQ(write_grid_form(puzzle),
              "hint:tee\r\nrotate=1\r\n[3\x81\x7E"
              "3]\r\n"
              "\x81\xA0\x81\xA0\x81\xA0"
              "1\xA5"
              "1\r\n"
              "\x81\xA0\x81\xA0\x81\xA0"
              "3\r\n"
              "\x81\xA0\x81\xA0\x81\xA0"
              "1\r\n"
              " 2 2 2\r\n");

    // What either writer writes reads back as the same puzzle.
    for (const std::string& bytes : {write_block_form(puzzle), write_grid_form(puzzle)}) {
        puzzle_value back;
        // The first bytes tell the forms apart: the block form opens with its ';' line, the grid
        // form with the hint. A change to either opening would send the bytes to the wrong reader
        // here.
        bool grid_form = bytes.rfind("hint:", 0) == 0;
        ASSERT_EQ(grid_form ? read_grid(bytes, back) : read_block(bytes, back), puzzle_error::none);
        // The whole tables are compared, unused entries included, so a reader must also leave
        // zeros behind the last clue and the last row.
        EXPECT_EQ(std::memcmp(back.row_clues, puzzle.row_clues, sizeof back.row_clues), 0);
        EXPECT_EQ(std::memcmp(back.col_clues, puzzle.col_clues, sizeof back.col_clues), 0);
        EXPECT_EQ(back.rotate, 1);
        EXPECT_STREQ(back.hint, "tee");
    }
}

TEST(puzzle_forms, answer_files_a_digit_a_cell_a_line_a_row) {
    std::uint8_t board[max_rows * board_stride] = {};
    board[0] = cell_filled;
    board[1] = cell_dot;
    // Rows lie board_stride cells apart whatever the puzzle's width, so this is row 1, column 2.
    // It becomes the last digit of "002", as a filled cell is written 2, a dot 1 and a blank 0.
    board[board_stride + 2] = cell_filled;
    EXPECT_EQ(write_answer_form(board, 2, 3), "210\r\n002\r\n");

    std::uint8_t back[max_rows * board_stride] = {};
    ASSERT_TRUE(read_answer_form(bytes_of("210\r\n002\r\n"), 2, 3, back));
    // Comparing the full board also shows that cells outside the 2 x 3 puzzle stay 0.
    EXPECT_EQ(std::memcmp(back, board, sizeof back), 0);
    // A row's line end may be any byte; a cell must be a digit 0 to 2, and there must be enough.
    EXPECT_TRUE(read_answer_form(bytes_of("210x002"), 2, 3, back));
    EXPECT_FALSE(read_answer_form(bytes_of("213\n002\n"), 2, 3, back));
    // The second row has two digits where three are needed. In the next case the digits are there,
    // but the 0x1A before them ends the text after one row.
    EXPECT_FALSE(read_answer_form(bytes_of("210\n00"), 2, 3, back));
    EXPECT_FALSE(read_answer_form(bytes_of("210\n\x1A"
                                           "002\n"),
                                  2, 3, back));
}

// The formats' readers and the game's reader, which shows boxes and reads through the machine,
// make the same puzzle of every bundled file.
TEST(puzzle_forms, bundled_puzzles_read_as_the_game_reads_them) {
    test_machine machine;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIK_SOURCE_DIR "/puzzles")) {
        std::string name = entry.path().filename().string();
        // The length test must come first: for a name under 4 characters, size() - 4 wraps round
        // to a huge position and substr throws.
        if (name.size() < 4 ||
            (name.substr(name.size() - 4) != ".PZQ" && name.substr(name.size() - 4) != ".TXT"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The game's reader opens files through the machine, so the same bytes are put there under
        // the same name first.
        machine.write_file(name, text.str());

        puzzle_value value;
        puzzle_error error = is_grid_form_name(name.c_str()) ? read_grid(text.str(), value)
                                                             : read_block(text.str(), value);
        ASSERT_EQ(error, puzzle_error::none) << name;
        char dos_name[name_size];
        copy_text(dos_name, name.c_str(), name_size);
        // read_puzzle gives 0 on success and leaves its result in the model's shared state, from
        // which puzzle_in_model collects it. That must happen before the next file is read over
        // it.
        ASSERT_EQ(read_puzzle(dos_name), 0) << name;
        puzzle_value model = puzzle_in_model();
        EXPECT_EQ(std::memcmp(model.row_clues, value.row_clues, sizeof value.row_clues), 0) << name;
        EXPECT_EQ(std::memcmp(model.col_clues, value.col_clues, sizeof value.col_clues), 0) << name;
        EXPECT_EQ(model.row_count, value.row_count) << name;
        EXPECT_EQ(model.col_count, value.col_count) << name;
        EXPECT_STREQ(model.hint, value.hint) << name;
        ++files;
    }
    // Without a minimum, a directory with no matching names would pass with nothing compared.
    EXPECT_GE(files, 20);
}

}  // namespace
