// The bundled puzzles: each reads without a message, its picture satisfies every clue, and it
// has exactly one solution.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cell_marking.h"
#include "core/puzzle_model.h"
#include "puzzle_files/puzzle_reader.h"
#include "tests/support/puzzle_checks.h"
#include "tests/support/test_machine.h"

namespace {

// The solver's own cell values, separate from the board's cell_filled and cell_blank. The type is
// explicitly signed so that unknown can be -1 on every platform.
enum : signed char { unknown = -1, empty = 0, full = 1 };
using line_cells = std::vector<signed char>;

// Whether the clues can be placed on the line, given what is known.
bool line_feasible(const std::vector<int>& clues, const line_cells& cells) {
    const int n = static_cast<int>(cells.size());
    const int k = static_cast<int>(clues.size());
    // possible[j][i]: clues j.. can be placed from position i on.
    std::vector<std::vector<char>> possible(k + 1, std::vector<char>(n + 2, 0));
    for (int i = n; i >= 0; --i) {
        bool rest_empty = true;
        for (int t = i; t < n; ++t) rest_empty = rest_empty && cells[t] != full;
        // With no clue left, the rest of the line must hold no full cell. At i = n nothing is
        // left, so the answer is true.
        possible[k][i] = rest_empty;
    }
    for (int j = k - 1; j >= 0; --j) {
        for (int i = n; i >= 0; --i) {
            bool ok = false;
            // First choice: leave cell i empty and place the same clue further right. Otherwise
            // the clue's block starts at i, which needs no empty cell under it and, unless it ends
            // the line, a gap cell behind it that is not full. A block that reaches the end must
            // be the last clue.
            if (i < n && cells[i] != full) ok = possible[j][i + 1];
            const int length = clues[j];
            if (!ok && i + length <= n) {
                bool fits = true;
                for (int t = i; t < i + length; ++t) fits = fits && cells[t] != empty;
                if (fits) {
                    if (i + length == n)
                        ok = j == k - 1;
                    else if (cells[i + length] != full)
                        ok = possible[j + 1][i + length + 1];
                }
            }
            possible[j][i] = ok;
        }
    }
    return possible[0][0];
}

// Cells lie row after row. Being a plain value, a grid can be copied for each guess, and no
// undoing is needed.
struct grid {
    int rows, columns;
    std::vector<signed char> cells;
    signed char& at(int r, int c) { return cells[r * columns + c]; }
};

// Settles every cell that one line alone decides; false on a contradiction.
bool propagate(grid& g, const std::vector<std::vector<int>>& row_runs,
               const std::vector<std::vector<int>>& column_runs) {
    // Sweeps all rows and then all columns until a sweep changes nothing, since a cell settled in
    // a row can decide a column. Each change settles an unknown cell for good, so the loop ends.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            int lines = pass == 0 ? g.rows : g.columns;
            int length = pass == 0 ? g.columns : g.rows;
            for (int l = 0; l < lines; ++l) {
                const auto& runs = pass == 0 ? row_runs[l] : column_runs[l];
                line_cells cells(length);
                for (int i = 0; i < length; ++i) cells[i] = pass == 0 ? g.at(l, i) : g.at(i, l);
                if (!line_feasible(runs, cells)) return false;
                for (int i = 0; i < length; ++i) {
                    if (cells[i] != unknown) continue;
                    for (signed char value : {empty, full}) {
                        line_cells trial = cells;
                        trial[i] = value;
                        // If one value makes the line impossible, the other must hold. Both cannot
                        // fail, because the line was feasible before the trial. The result goes
                        // into the line copy and the grid, so that later cells and crossing lines
                        // build on it.
                        if (!line_feasible(runs, trial)) {
                            signed char known = value == empty ? full : empty;
                            cells[i] = known;
                            (pass == 0 ? g.at(l, i) : g.at(i, l)) = known;
                            changed = true;
                            break;
                        }
                    }
                }
            }
        }
    }
    return true;
}

void count_solutions(grid g, const std::vector<std::vector<int>>& row_runs,
                     const std::vector<std::vector<int>>& column_runs, int& found) {
    // The grid is passed by value, so settling cells here does not disturb the caller's. The
    // search stops at the second solution, so found ends as 0, 1 or 2, where 2 means more than
    // one.
    if (found > 1 || !propagate(g, row_runs, column_runs)) return;
    for (std::size_t i = 0; i < g.cells.size(); ++i) {
        if (g.cells[i] != unknown) continue;
        for (signed char value : {full, empty}) {
            grid next = g;
            next.cells[i] = value;
            count_solutions(next, row_runs, column_runs, found);
        }
        // Only the first open cell is branched on. Each solution has it either full or empty, so
        // the two calls cover them all, and none is counted twice.
        return;
    }
    // No cell is open and the last sweep found every line feasible, so the grid is a solution.
    ++found;
}

struct bundled_puzzle {
    const char* file;
    int columns, rows;
    bool rotated;
};

// GoogleTest finds this function by the type's namespace and shows the file name in its messages
// instead of the raw bytes.
void PrintTo(const bundled_puzzle& p, std::ostream* out) {
    *out << p.file;
}

class bundled : public ::testing::TestWithParam<bundled_puzzle> {};

TEST_P(bundled, ReadsAndHasExactlyOneSolution) {
    const bundled_puzzle& p = GetParam();
    test_machine machine;
    std::string base = std::string(p.file).substr(0, std::string(p.file).find('.'));
    std::ifstream puzzle(std::string(TAVIK_SOURCE_DIR) + "/puzzles/" + p.file, std::ios::binary);
    ASSERT_TRUE(puzzle) << p.file;
    // load_puzzle gets the bare file name, so the puzzle is copied into the scratch folder first.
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
        ASSERT_EQ(static_cast<int>(line.size()), col_count);
        // Rows on the board are board_stride cells apart, whatever the puzzle's width, so
        // col_count must not be used for the step.
        for (int c = 0; c < col_count; ++c)
            board_cells[r * board_stride + c] = line[c] == '#' ? cell_filled : cell_blank;
    }
    EXPECT_EQ(count_solved_lines(), row_count + col_count);

    std::vector<std::vector<int>> row_runs, column_runs;
    for (int r = 0; r < row_count; ++r) row_runs.push_back(row_list(r));
    for (int c = 0; c < col_count; ++c) column_runs.push_back(col_list(c));
    // Rows come first here, while bundled_puzzle lists columns first.
    grid start{row_count, col_count, std::vector<signed char>(row_count * col_count, unknown)};
    int solutions = 0;
    count_solutions(start, row_runs, column_runs, solutions);
    EXPECT_EQ(solutions, 1);
}

INSTANTIATE_TEST_SUITE_P(puzzles, bundled,
                         ::testing::Values(bundled_puzzle{"HOUSE.PZQ", 5, 5, false},
                                           bundled_puzzle{"CUP.TXT", 10, 10, false},
                                           bundled_puzzle{"CAT.PZQ", 15, 15, false},
                                           bundled_puzzle{"BOAT.TXT", 20, 15, false},
                                           bundled_puzzle{"FISH.PZQ", 25, 20, false},
                                           bundled_puzzle{"TREE.TXT", 30, 25, false},
                                           bundled_puzzle{"FUJI.PZQ", 40, 30, false},
                                           bundled_puzzle{"ROCKET.PZQ", 35, 12, true}),
                         [](const auto& test_info) {
                             std::string n = test_info.param.file;
                             // Test names may not contain a dot, so HOUSE.PZQ becomes HOUSE. Two
                             // puzzles that differ only in their extension would clash.
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
