// SPDX-License-Identifier: MIT
// The bundled puzzles: each reads without a message, its picture satisfies every clue, and it
// has exactly one solution.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/cell_marking.h"
#include "game/puzzle_reader.h"
#include "model/puzzle_model.h"
#include "solver/solver.h"
#include "tests/support/test_machine.h"

namespace {

// Puts each listed puzzle through the game's own reader, then checks the result twice: a stored
// picture is painted onto the board and its solved lines are counted, and the solver works from
// the clue tables. The steps depend on their order, since load_puzzle sets the sizes and clues
// that the later steps read, and the painted board is what the solver's answer is compared with. A
// table entry gives the size and rotation the reader must report.
struct bundled_puzzle {
    const char* file;
    int columns, rows;
    bool rotated;
};

// Googletest finds this by its name and argument types and uses it to show a parameter as its file
// name.
void PrintTo(const bundled_puzzle& p, std::ostream* out) {
    *out << p.file;
}

class bundled : public ::testing::TestWithParam<bundled_puzzle> {};

TEST_P(bundled, ReadsAndHasExactlyOneSolution) {
    const bundled_puzzle& p = GetParam();
    test_machine machine;
    // Cut at the first dot, so CAT.PZQ finds its picture as CAT.txt whichever extension the puzzle
    // has.
    std::string base = std::string(p.file).substr(0, std::string(p.file).find('.'));
    std::ifstream puzzle(std::string(TAVIK_SOURCE_DIR) + "/puzzles/" + p.file, std::ios::binary);
    ASSERT_TRUE(puzzle) << p.file;
    machine.write_file(p.file, std::string(std::istreambuf_iterator<char>(puzzle), {}));

    char name[name_size];
    copy_text(name, p.file, name_size);
    ASSERT_EQ(load_puzzle(name), 0) << p.file;
    EXPECT_EQ(machine.front.key_requests, 0) << "a message box was shown";
    EXPECT_EQ(col_count, p.columns);
    EXPECT_EQ(row_count, p.rows);
    EXPECT_EQ(rotate_flag != 0, p.rotated);
    EXPECT_NE(hint_text[0], '\0');

    // The picture the puzzle was made from solves it.
    std::ifstream picture(std::string(TAVIK_SOURCE_DIR) + "/tests/fixtures/solutions/" + base +
                          ".txt");
    std::string line;
    for (int r = 0; r < row_count; ++r) {
        ASSERT_TRUE(std::getline(picture, line));
        // The width is checked before the cells are read, so that line[c] cannot run past the end
        // of a short line.
        ASSERT_EQ(static_cast<int>(line.size()), col_count);
        for (int c = 0; c < col_count; ++c)
            board_cells[r * board_stride + c] = line[c] == '#' ? cell_filled : cell_blank;
    }
    // Rows and columns are counted together: the 5 by 5 HOUSE must give 10.
    EXPECT_EQ(count_solved_lines(), row_count + col_count);

    // The project's solver finds exactly that picture and no other.
    solve_report report =
        solve(clues_of_tables(row_count, col_count, row_clues, col_clues, max_clues));
    ASSERT_EQ(report.outcome, solve_outcome::one_solution);
    for (int r = 0; r < row_count; ++r)
        for (int c = 0; c < col_count; ++c)
            EXPECT_EQ(report.filled(r, c), board_cells[r * board_stride + c] == cell_filled)
                << "row " << r << " column " << c;
}

INSTANTIATE_TEST_SUITE_P(
    puzzles, bundled,
    ::testing::Values(
        bundled_puzzle{"HOUSE.PZQ", 5, 5, false}, bundled_puzzle{"CUP.TXT", 10, 10, false},
        bundled_puzzle{"CAT.PZQ", 15, 15, false}, bundled_puzzle{"BOAT.TXT", 20, 15, false},
        bundled_puzzle{"FISH.PZQ", 25, 20, false}, bundled_puzzle{"TREE.TXT", 30, 25, false},
        bundled_puzzle{"FUJI.PZQ", 40, 30, false}, bundled_puzzle{"ROCKET.PZQ", 35, 12, true},
        bundled_puzzle{"KEY.PZQ", 8, 6, false}, bundled_puzzle{"HEART.TXT", 9, 8, false},
        bundled_puzzle{"MUG.PZQ", 10, 8, false}, bundled_puzzle{"BELL.TXT", 11, 10, false},
        bundled_puzzle{"ARROW.PZQ", 12, 8, false}, bundled_puzzle{"CANDLE.TXT", 12, 18, false},
        bundled_puzzle{"OWL.TXT", 16, 20, false}, bundled_puzzle{"UMBRELLA.TXT", 18, 16, false},
        bundled_puzzle{"MOON.TXT", 20, 20, false}, bundled_puzzle{"SNOWMAN.PZQ", 22, 28, false},
        bundled_puzzle{"SUN.PZQ", 25, 25, false}, bundled_puzzle{"ANCHOR.PZQ", 27, 27, false},
        bundled_puzzle{"LEAF.PZQ", 30, 20, false}, bundled_puzzle{"COTTAGE.TXT", 36, 24, false},
        bundled_puzzle{"PENCIL.PZQ", 40, 10, true}, bundled_puzzle{"WHALE.PZQ", 40, 18, false},
        bundled_puzzle{"CASTLE.TXT", 40, 30, false}),
    [](const auto& test_info) {
        // Googletest wants these names unique and made of letters, digits and underscores, so the
        // dot and extension go: HOUSE.PZQ becomes HOUSE. Two puzzles that differ only in extension
        // would clash.
        std::string n = test_info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace
