// tavik-puzzle: the solver on small puzzles of known counts, the .non form, pictures, and the
// program's commands run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/cell_marking.h"
#include "model/puzzle_model.h"
#include "puzzle_files/puzzle_solver.h"
#include "puzzle_files/puzzle_solver_lines.h"
#include "puzzle_tool/game_files.h"
#include "puzzle_tool/non_format.h"
#include "puzzle_tool/pictures.h"
#include "tests/support/test_machine.h"

namespace {

using runs = std::vector<std::vector<int>>;

// A puzzle of clues straight into the model.
void set_model(int width, int height, const runs& rows, const runs& columns) {
    puzzle_data puzzle{width, height, rows, columns, "", false};
    store_in_model(puzzle);
}

// The runs of a random line of length cells, each filled with even odds.
std::vector<std::uint8_t> random_line_runs(std::mt19937& random, int length) {
    std::vector<std::uint8_t> clues;
    int run = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && random() % 2 == 0) {
            ++run;
        } else if (run > 0) {
            clues.push_back(static_cast<std::uint8_t>(run));
            run = 0;
        }
    }
    return clues;
}

TEST(line_solver, agrees_with_every_layout_of_random_lines) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 20000; ++trial) {
        int length = 1 + static_cast<int>(random() % 12);
        // Clues of a random line, sometimes made one longer so that none may fit.
        std::vector<std::uint8_t> clues = random_line_runs(random, length);
        if (!clues.empty() && random() % 5 == 0) ++clues[random() % clues.size()];
        std::uint8_t cells[max_line_length];
        for (int i = 0; i < length; ++i) {
            const std::uint8_t choices[4] = {cell_known_empty, cell_known_filled, cell_unknown,
                                             cell_unknown};
            cells[i] = choices[random() % 4];
        }
        // Every layout of the line, tried one by one.
        std::uint8_t expected[max_line_length] = {};
        bool any = false;
        for (int mask = 0; mask < (1 << length); ++mask) {
            bool agrees = true;
            std::vector<std::uint8_t> made;
            int current = 0;
            for (int i = 0; i <= length; ++i) {
                bool filled = i < length && ((mask >> i) & 1) != 0;
                if (i < length &&
                    (cells[i] & (filled ? cell_may_be_filled : cell_may_be_empty)) == 0)
                    agrees = false;
                if (filled) {
                    ++current;
                } else if (current > 0) {
                    made.push_back(static_cast<std::uint8_t>(current));
                    current = 0;
                }
            }
            if (!agrees || made != clues) continue;
            any = true;
            for (int i = 0; i < length; ++i)
                expected[i] |= ((mask >> i) & 1) != 0 ? cell_may_be_filled : cell_may_be_empty;
        }
        std::uint8_t before[max_line_length];
        std::copy(cells, cells + length, before);
        int result = solve_line(clues.data(), static_cast<int>(clues.size()), length, cells);
        ASSERT_EQ(result, any ? 1 : 0) << "trial " << trial;
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(cells[i], any ? expected[i] : before[i])
                << "trial " << trial << " cell " << i;
    }
}

// Whether some layout of the runs fills exactly the cells of a mask of the line's bits,
// agreeing with the known cells, tried one by one.
bool has_layout(const std::vector<std::uint8_t>& clues, int length, std::uint64_t filled,
                std::uint64_t empty) {
    for (std::uint64_t layout = 0; layout < (std::uint64_t{1} << length); ++layout) {
        if ((layout & empty) != 0 || (filled & ~layout) != 0) continue;
        std::vector<std::uint8_t> made;
        int run = 0;
        for (int i = 0; i <= length; ++i) {
            if (i < length && (layout >> i & 1) != 0) {
                ++run;
            } else if (run > 0) {
                made.push_back(static_cast<std::uint8_t>(run));
                run = 0;
            }
        }
        if (made == clues) return true;
    }
    return false;
}

TEST(line_solver, names_known_cells_that_alone_leave_a_line_no_layout) {
    // One run of one between two filled ends: the two ends are the contradiction, the empty
    // cell between them plays no part.
    const std::uint8_t one[] = {1};
    EXPECT_EQ(line_contradiction_cells(one, 1, 5, 0b10001, 0b00100, 0), 0b10001u);
    // A cell taken as known but never named (the cell whose value is being explained).
    EXPECT_EQ(line_contradiction_cells(one, 1, 5, 0b10001, 0b00100, 0b00001), 0b10000u);

    std::mt19937 random(13);
    int smaller = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        int length = 1 + static_cast<int>(random() % 12);
        std::vector<std::uint8_t> clues = random_line_runs(random, length);
        std::uint64_t filled = 0;
        std::uint64_t empty = 0;
        for (int i = 0; i < length; ++i) {
            int pick = static_cast<int>(random() % 4);
            if (pick == 0) filled |= std::uint64_t{1} << i;
            if (pick == 1) empty |= std::uint64_t{1} << i;
        }
        if (has_layout(clues, length, filled, empty)) continue;
        std::uint64_t known = filled | empty;
        std::uint64_t keep =
            random() % 2 == 0 ? known & (std::uint64_t{1} << (random() % length)) : 0;
        std::uint64_t named = line_contradiction_cells(clues.data(), static_cast<int>(clues.size()),
                                                       length, filled, empty, keep);
        ASSERT_EQ(named & ~(known & ~keep), 0u) << "trial " << trial;
        std::uint64_t alone = named | keep;
        ASSERT_FALSE(has_layout(clues, length, filled & alone, empty & alone)) << "trial " << trial;
        if (__builtin_popcountll(named | keep) < __builtin_popcountll(known)) ++smaller;
    }
    // Most contradictions need only some of the known cells.
    EXPECT_GT(smaller, 1000);
}

TEST(solver, counts_the_solutions_of_small_puzzles) {
    struct case_ {
        const char* name;
        int width, height;
        runs rows, columns;
        int solutions;
        bool line_logic;
    };
    const case_ cases[] = {
        // Column 1 wants two cells but only row 1 has any.
        {"no solution", 3, 3, {{3}, {}, {}}, {{2}, {1}, {1}}, 0, false},
        // An I: rows ### .#. ###.
        {"one, line logic", 3, 3, {{3}, {1}, {3}}, {{1, 1}, {3}, {1, 1}}, 1, true},
        // Two cells on a diagonal, either one.
        {"two", 3, 3, {{1}, {1}, {}}, {{1}, {1}, {}}, 2, false},
        // Any permutation of three cells: six solutions.
        {"many", 3, 3, {{1}, {1}, {1}}, {{1}, {1}, {1}}, 2, false},
    };
    for (const case_& c : cases) {
        set_model(c.width, c.height, c.rows, c.columns);
        solve_puzzle();
        EXPECT_EQ(search_stopped, 0) << c.name;
        EXPECT_EQ(solution_count, c.solutions) << c.name;
        EXPECT_EQ(solved_by_line_logic, c.line_logic ? 1 : 0) << c.name;
    }
    // The two diagonal solutions differ first in row 0 at columns 0 and 1.
    set_model(3, 3, {{1}, {1}, {}}, {{1}, {1}, {}});
    solve_puzzle();
    EXPECT_EQ(difference_rows[0], 0);
    EXPECT_EQ(difference_columns[0], 0);
    EXPECT_EQ(difference_rows[1], 0);
    EXPECT_EQ(difference_columns[1], 1);
}

TEST(solver, a_unique_puzzle_that_needs_more_than_line_logic) {
    // The bundled cup: line logic stops with cells open, the search finds its one picture.
    test_machine machine;
    std::ifstream in(std::string(TAVIK_SOURCE_DIR) + "/puzzles/CUP.TXT", std::ios::binary);
    machine.write_file("CUP.TXT", std::string(std::istreambuf_iterator<char>(in), {}));
    puzzle_data cup = read_game_puzzle(machine.root + "/CUP.TXT");
    store_in_model(cup);
    solve_puzzle();
    EXPECT_EQ(solution_count, 1);
    EXPECT_EQ(solved_by_line_logic, 0);
    EXPECT_GT(cells_open_after_line_logic, 0);
    EXPECT_GT(search_guesses + logic_rounds, 0);
}

// The 5 x 3 cup: rows 1,1 / 5 / 3, every column 2.
const char cup_picture[] = "#...#\n#####\n.###.\n";
const runs cup_rows = {{1, 1}, {5}, {3}};
const runs cup_columns = {{2}, {2}, {2}, {2}, {2}};

// The runs of a line of a picture held as rows of bits.
std::vector<int> runs_of(const std::vector<std::uint64_t>& picture, int line, bool is_row,
                         int width, int height) {
    std::vector<int> found;
    int run = 0;
    int length = is_row ? width : height;
    for (int i = 0; i <= length; ++i) {
        bool filled = i < length && (is_row ? picture[line] >> i & 1 : picture[i] >> line & 1);
        if (filled) {
            ++run;
        } else if (run > 0) {
            found.push_back(run);
            run = 0;
        }
    }
    return found;
}

// Every picture that meets the clues, row by row over the layouts each row allows.
void every_solution(const runs& rows, const runs& columns, int width, int height,
                    std::vector<std::uint64_t>& picture,
                    std::vector<std::vector<std::uint64_t>>& found) {
    int row = static_cast<int>(picture.size());
    if (row == height) {
        for (int c = 0; c < width; ++c)
            if (runs_of(picture, c, false, width, height) != columns[c]) return;
        found.push_back(picture);
        return;
    }
    for (std::uint64_t layout = 0; layout < (std::uint64_t{1} << width); ++layout) {
        picture.push_back(layout);
        if (runs_of(picture, row, true, width, height) == rows[row])
            every_solution(rows, columns, width, height, picture, found);
        picture.pop_back();
    }
}

TEST(solver, agrees_with_every_solution_of_small_random_puzzles) {
    std::mt19937 random(11);
    int needed_search = 0;
    int two_far_apart = 0;  // exactly two solutions, more than four cells apart
    for (int trial = 0; trial < 400; ++trial) {
        int width = 4 + static_cast<int>(random() % 3);
        int height = 3 + static_cast<int>(random() % 4);
        int percent = 30 + static_cast<int>(random() % 41);
        std::vector<std::uint64_t> picture(height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (static_cast<int>(random() % 100) < percent) picture[r] |= std::uint64_t{1} << c;
        runs rows;
        runs columns;
        for (int r = 0; r < height; ++r) rows.push_back(runs_of(picture, r, true, width, height));
        for (int c = 0; c < width; ++c)
            columns.push_back(runs_of(picture, c, false, width, height));
        std::vector<std::vector<std::uint64_t>> solutions;
        std::vector<std::uint64_t> partial;
        every_solution(rows, columns, width, height, partial, solutions);
        ASSERT_FALSE(solutions.empty());

        set_model(width, height, rows, columns);
        solve_puzzle();
        ASSERT_EQ(search_stopped, 0) << "trial " << trial;
        ASSERT_EQ(solution_count, std::min<int>(static_cast<int>(solutions.size()), 2))
            << "trial " << trial;
        std::vector<std::uint64_t> first(height);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                if (solver_solution[r * board_stride + c] == cell_filled)
                    first[r] |= std::uint64_t{1} << c;
        EXPECT_NE(std::find(solutions.begin(), solutions.end(), first), solutions.end())
            << "trial " << trial;
        if (solutions.size() == 1 && solved_by_line_logic == 0) ++needed_search;
        if (solutions.size() < 2) continue;
        // Some other solution differs from the first exactly at the two cells given first.
        bool matched = false;
        for (const auto& other : solutions) {
            std::vector<std::pair<int, int>> differ;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    if ((other[r] ^ first[r]) >> c & 1) differ.emplace_back(r, c);
            if (differ.size() < 2) continue;
            if (differ[0] == std::make_pair(difference_rows[0], difference_columns[0]) &&
                differ[1] == std::make_pair(difference_rows[1], difference_columns[1]))
                matched = true;
            if (solutions.size() == 2 && differ.size() > 4) ++two_far_apart;
        }
        EXPECT_TRUE(matched) << "trial " << trial;
    }
    // The table above held both kinds that the quick ways cannot settle.
    EXPECT_GT(needed_search, 0);
    EXPECT_GT(two_far_apart, 0);
}

TEST(solver, settles_loose_forty_by_thirty_puzzles_as_more_than_one) {
    // Random pictures where line logic settles nothing and there are many solutions: a third
    // filled, and two fifths filled, where guessing cell by cell meets contradictions late and
    // often, so that the search needs the rows' and columns' agreement to find one in time.
    struct loose {
        unsigned seed;
        unsigned filled, in;  // a cell is filled with a chance of filled in `in`
    };
    for (const loose& l : {loose{5, 1, 3}, loose{10, 2, 5}}) {
        std::mt19937 random(l.seed);
        std::vector<std::uint64_t> picture(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 40; ++c)
                if (random() % l.in < l.filled) picture[r] |= std::uint64_t{1} << c;
        auto clues_of = [](const std::vector<std::uint64_t>& filled) {
            runs rows;
            runs columns;
            for (int r = 0; r < 30; ++r) rows.push_back(runs_of(filled, r, true, 40, 30));
            for (int c = 0; c < 40; ++c) columns.push_back(runs_of(filled, c, false, 40, 30));
            return std::make_pair(rows, columns);
        };
        auto clues = clues_of(picture);
        set_model(40, 30, clues.first, clues.second);
        search_line_limit = default_line_limit;
        solve_puzzle();
        EXPECT_EQ(solved_by_line_logic, 0) << "seed " << l.seed;
        EXPECT_EQ(search_stopped, 0) << "seed " << l.seed;
        ASSERT_EQ(solution_count, 2) << "seed " << l.seed;
        // The first solution meets every clue; the two differing cells are in the grid, in
        // reading order.
        std::vector<std::uint64_t> found(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 40; ++c)
                if (solver_solution[r * board_stride + c] == cell_filled)
                    found[r] |= std::uint64_t{1} << c;
        EXPECT_EQ(clues_of(found), clues) << "seed " << l.seed;
        int first = difference_rows[0] * 40 + difference_columns[0];
        int second = difference_rows[1] * 40 + difference_columns[1];
        EXPECT_GE(first, 0) << "seed " << l.seed;
        EXPECT_LT(first, second) << "seed " << l.seed;
        EXPECT_LT(second, 30 * 40) << "seed " << l.seed;
    }
}

TEST(non_form, reads_comments_quotes_blank_and_zero_clue_lines) {
    const char text[] =
        "# a comment line\n"
        "catalogue \"tests-1\"\n"
        "title \"a \\\"quoted\\\" cup\"\n"
        "by \"someone\"\n"
        "license CC-BY-4.0\n"
        "width 5\n"
        "height 4\n"
        "something unknown\n"
        "rows\n"
        "1, 1\n"
        "5\n"
        "\n"
        "3\n"
        "columns\n"
        "# between the clue lines\n"
        "2\n"
        "0\n"
        "1,1\n"
        "2\n"
        "2\n";
    non_puzzle read = read_non("t.non", text);
    EXPECT_EQ(read.title, "a \"quoted\" cup");
    EXPECT_EQ(read.catalogue, "tests-1");
    EXPECT_EQ(read.by, "someone");
    EXPECT_EQ(read.license, "CC-BY-4.0");
    EXPECT_EQ(read.puzzle.width, 5);
    EXPECT_EQ(read.puzzle.height, 4);
    EXPECT_EQ(read.puzzle.rows, (runs{{1, 1}, {5}, {}, {3}}));
    EXPECT_EQ(read.puzzle.columns, (runs{{2}, {}, {1, 1}, {2}, {2}}));
    EXPECT_FALSE(read.goal);

    // Written and read again, it is the same puzzle.
    non_puzzle again = read_non("u.non", write_non(read));
    EXPECT_EQ(again.puzzle, read.puzzle);
    EXPECT_EQ(again.title, read.title);
}

TEST(non_form, a_goal_alone_gives_the_clues) {
    non_puzzle read = read_non("g.non", "width 5\nheight 3\ngoal \"100011111101110\"\n");
    EXPECT_EQ(read.puzzle.rows, cup_rows);
    EXPECT_EQ(read.puzzle.columns, cup_columns);
}

TEST(non_form, refuses_what_does_not_add_up_naming_the_line) {
    struct case_ {
        const char* text;
        const char* message;
    };
    const case_ cases[] = {
        {"height 3\nrows\n1\n1\n1\n", "t.non: line 2: rows before the width and height lines"},
        {"width 5\n", "t.non: line 1: no height line"},
        {"width 5\nheight 3\nwidth 6\n", "t.non: line 3: width 6 contradicts width 5 on line 1"},
        {"width x\n", "t.non: line 1: width needs a positive number, not \"x\""},
        {"width 5\nheight 3\nrows\n1,1\n3,2\n", "t.non: line 5: row 2 needs 6 cells, but has 5"},
        {"width 5\nheight 3\nrows\n1\n1\n1\n2\n", "t.non: line 7: a clue line beyond the rows"},
        {"width 5\nheight 3\nrows\n1\n1\n", "t.non: line 5: rows end after 2 of 3 clue lines"},
        {"width 5\nheight 3\ngoal \"10001\"\n",
         "t.non: line 3: the goal has 5 cells; 5 x 3 needs 15"},
        {"width 5\nheight 3\nrows\n1,1\n5\n3\ncolumns\n2\n2\n2\n2\n2\ngoal \"100011111101111\"\n",
         "t.non: line 13: the goal contradicts the clues of row 3"},
        {"width 5\nheight 3\ntitle \"open\n",
         "t.non: line 3: the quoted text has no closing quote"},
    };
    for (const case_& c : cases) {
        try {
            read_non("t.non", c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const tool_error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, std::strlen(c.message)), c.message)
                << c.text;
        }
    }
}

TEST(pictures, plain_and_packed_pbm_and_text_pictures) {
    picture cup = read_text_picture("cup.txt", cup_picture);
    std::string plain = "P1\n# a comment\n5 3\n1 0 0 0 1\n11111\n0 1 1 1 0\n";
    std::string packed = std::string("P4 5 3\n") + "\x88" + "\xF8" + "\x70";
    for (const std::string& bytes : {plain, packed}) {
        picture read = read_pbm("cup.pbm", bytes);
        EXPECT_EQ(read.width, 5);
        EXPECT_EQ(read.height, 3);
        EXPECT_EQ(read.filled, cup.filled) << bytes;
    }
    EXPECT_TRUE(is_text_picture(cup_picture));
    EXPECT_FALSE(is_text_picture("hint:x\n[5x3]\n"));
    EXPECT_EQ(write_text_picture(cup), cup_picture);

    const char* broken[][2] = {
        {"P2\n5 3\n", "cup.pbm: line 1: broken PBM header"},
        {"P1\n# size\nfive 3\n", "cup.pbm: line 3: broken PBM header: no width"},
        {"P1 5\n", "cup.pbm: line 2: broken PBM header: no height"},   // at the end
        {"P4 5 3\n\x88", "cup.pbm: line 2: the pixels end early"},     // they start on line 2
        {"P1 5 3\n1 0 0\n", "cup.pbm: line 3: the pixels end early"},  // at the end
    };
    for (const auto& c : broken) {
        try {
            read_pbm("cup.pbm", c[0]);
            ADD_FAILURE() << "accepted: " << c[0];
        } catch (const tool_error& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, std::strlen(c[1])), c[1]);
        }
    }
}

// The program itself, run in a scratch directory.
class puzzle_tool_program : public ::testing::Test {
  protected:
    test_machine machine;
    std::string out, err;

    std::string path(const std::string& name) const { return machine.root + "/" + name; }

    int run(const std::string& arguments) {
        std::string command = "cd '" + machine.root + "' && '" TAVIK_PUZZLE_BINARY "' " +
                              arguments + " >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        out = machine.read_file("out.txt");
        err = machine.read_file("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The clues as the game's reader reads the file.
    puzzle_data read_back(const std::string& name) {
        tool_machine reader;
        return read_game_puzzle(path(name));
    }
};

TEST_F(puzzle_tool_program, round_trip_from_picture_through_every_form) {
    machine.write_file("cup.pic", cup_picture);
    ASSERT_EQ(run("convert cup.pic CUP.PZQ --title='a cup'"), 0) << err;
    EXPECT_EQ(machine.read_file("CUP.PZQ"),
              ";TAVIK.EXE Ver.1.33\r\nhint:a cup\r\n{\r\n1,1\r\n5\r\n3\r\n}\r\n{\r\n2\r\n2\r\n2\r\n"
              "2\r\n2\r\n}\r\n");
    ASSERT_EQ(run("convert CUP.PZQ cup.non"), 0) << err;
    ASSERT_EQ(run("convert cup.non CUP.TXT"), 0) << err;
    ASSERT_EQ(run("convert CUP.TXT AGAIN.PZQ"), 0) << err;
    for (const char* name : {"CUP.PZQ", "CUP.TXT", "AGAIN.PZQ"}) {
        puzzle_data read = read_back(name);
        EXPECT_EQ(read.rows, cup_rows) << name;
        EXPECT_EQ(read.columns, cup_columns) << name;
        EXPECT_EQ(read.hint, "a cup") << name;
    }
    // The .non carries the title and, the cup being unique, its goal.
    std::string non = machine.read_file("cup.non");
    EXPECT_NE(non.find("title \"a cup\"\n"), std::string::npos) << non;
    EXPECT_NE(non.find("goal \"100011111101110\"\n"), std::string::npos) << non;
}

TEST_F(puzzle_tool_program, titles_become_shift_jis_hints) {
    machine.write_file("cup.pic", cup_picture);
    // "お茶" in UTF-8 becomes its Shift-JIS bytes; a character Shift-JIS lacks is dropped.
    ASSERT_EQ(run("convert cup.pic TEA.PZQ --title='\xE3\x81\x8A\xE8\x8C\xB6\xF0\x9F\x8D\xB5'"), 0);
    EXPECT_EQ(read_back("TEA.PZQ").hint, "\x82\xA8\x92\x83");
    EXPECT_NE(err.find("\xF0\x9F\x8D\xB5\" have no Shift-JIS code and were dropped"),
              std::string::npos)
        << err;
    // A long title is cut as the game cuts hints: at its first sentence mark.
    std::string title = "A cup of tea. " + std::string(60, 'x');
    ASSERT_EQ(run("convert cup.pic LONG.PZQ --title='" + title + "'"), 0);
    EXPECT_EQ(read_back("LONG.PZQ").hint, "A cup of tea.");
    // Back to .non, the Shift-JIS hint is a UTF-8 title again.
    ASSERT_EQ(run("convert TEA.PZQ tea.non"), 0);
    EXPECT_NE(machine.read_file("tea.non").find("title \"\xE3\x81\x8A\xE8\x8C\xB6\""),
              std::string::npos);
}

TEST_F(puzzle_tool_program, check_reports_counts_and_exit_status) {
    machine.write_file("cup.pic", cup_picture);
    ASSERT_EQ(run("convert cup.pic CUP.PZQ"), 0);
    machine.write_file("TWO.PZQ", "{\n1\n1\n0\n}\n{\n1\n1\n0\n}\n");
    EXPECT_EQ(run("check CUP.PZQ"), 0);
    // Line logic fills the middle row and the middle of the last; the cup's handles need search.
    EXPECT_EQ(out.rfind("CUP.PZQ: 5 x 3, totals agree, 1 solution, line logic leaves 8 cells "
                        "open, difficulty ",
                        0),
              0u)
        << out;
    EXPECT_EQ(run("check CUP.PZQ TWO.PZQ"), 1);
    EXPECT_NE(out.find("TWO.PZQ: 3 x 3, totals agree, more than one solution (they differ at "
                       "row 1 column 1 and row 1 column 2), line logic leaves 4 cells open"),
              std::string::npos)
        << out;
    // With no room to search, the count is left open, and that is no unique puzzle either.
    EXPECT_EQ(run("check --limit=1 TWO.PZQ"), 1);
    EXPECT_NE(out.find("TWO.PZQ: 3 x 3, totals agree, solutions not settled (the search stopped "
                       "after "),
              std::string::npos)
        << out;
    EXPECT_EQ(run("solve --limit=1 TWO.PZQ"), 1);
    EXPECT_FALSE(machine.exists("TWO.PZA"));
    EXPECT_EQ(run("check --limit=x TWO.PZQ"), 2);
    EXPECT_EQ(run("check --json TWO.PZQ"), 1);
    EXPECT_NE(out.find("\"solutions\": 2, \"more_than_one\": true"), std::string::npos) << out;
    EXPECT_NE(
        out.find("\"differences\": [{\"row\": 1, \"column\": 1}, {\"row\": 1, \"column\": 2}]"),
        std::string::npos)
        << out;
}

TEST_F(puzzle_tool_program, unreadable_files_get_one_line_and_status_two) {
    machine.write_file("NOSIZE.TXT",
                       "hint:no size line\n\x81\xA0\x81\xA0\x81\xA0"
                       "1\n");
    std::string forty_columns;
    for (int i = 0; i < 41; ++i) forty_columns += "1\n";
    machine.write_file("WIDE.PZQ", "{\n1\n1\n1\n}\n{\n" + forty_columns + "}\n");
    machine.write_file("BINARY.PZQ", std::string("{\n1\n\0\x01\x02", 7));
    machine.write_file("bad.pbm", "P1\n# no size\n");
    machine.write_file("bad.non", "width 5\nheight 3\nwidth 4\n");
    struct case_ {
        const char* command;
        const char* message;
    };
    const case_ cases[] = {
        {"check NOSIZE.TXT", "tavik-puzzle: NOSIZE.TXT: format error\n"},
        {"check WIDE.PZQ", "tavik-puzzle: WIDE.PZQ: too large question\n"},
        {"check BINARY.PZQ",
         "tavik-puzzle: BINARY.PZQ: line 3: a NUL byte: this is a binary file, not a puzzle\n"},
        {"convert bad.pbm OUT.PZQ", "tavik-puzzle: bad.pbm: line 3: broken PBM header: no width\n"},
        {"convert bad.non OUT.PZQ",
         "tavik-puzzle: bad.non: line 3: width 4 contradicts width 5 on line 1\n"},
        {"solve NOSIZE.TXT", "tavik-puzzle: NOSIZE.TXT: format error\n"},
    };
    for (const case_& c : cases) {
        EXPECT_EQ(run(c.command), 2) << c.command;
        EXPECT_EQ(err, c.message) << c.command;
        EXPECT_FALSE(machine.exists("OUT.PZQ")) << c.command;
        EXPECT_FALSE(machine.exists("NOSIZE.PZA")) << c.command;
    }
    // A puzzle the game could not show is refused before anything is written.
    std::string full_row = std::string(40, '#') + "\n";
    machine.write_file("stripes.pic", "#.#.#." + std::string(34, '#') + "\n" + full_row + full_row);
    EXPECT_EQ(run("convert stripes.pic OUT.PZQ"), 2);
    EXPECT_NE(err.find("the game cannot play it: a row has 4 clues; beside 40 columns the "
                       "screen has room for 3"),
              std::string::npos)
        << err;
    EXPECT_FALSE(machine.exists("OUT.PZQ"));
}

TEST_F(puzzle_tool_program, solve_writes_the_answer_the_game_shows_solved) {
    machine.write_file("cup.pic", cup_picture);
    ASSERT_EQ(run("convert cup.pic CUP.PZQ"), 0);
    ASSERT_EQ(run("solve CUP.PZQ"), 0) << err;
    // One line per row, "2" filled and "0" blank, CR LF after each.
    EXPECT_EQ(machine.read_file("CUP.PZA"), "20002\r\n22222\r\n02220\r\n");
    // An existing answer is kept unless --force is given.
    machine.write_file("CUP.PZA", "00000\r\n00000\r\n00000\r\n");
    EXPECT_EQ(run("solve CUP.PZQ"), 1);
    EXPECT_EQ(machine.read_file("CUP.PZA"), "00000\r\n00000\r\n00000\r\n");
    EXPECT_EQ(run("solve --force CUP.PZQ"), 0);
    EXPECT_EQ(machine.read_file("CUP.PZA"), "20002\r\n22222\r\n02220\r\n");
    // A puzzle of two solutions gets no answer.
    machine.write_file("TWO.PZQ", "{\n1\n1\n0\n}\n{\n1\n1\n0\n}\n");
    EXPECT_EQ(run("solve TWO.PZQ"), 1);
    EXPECT_FALSE(machine.exists("TWO.PZA"));

    // The game, started on the puzzle, shows the solved board with every line solved.
    std::string home = machine.root + "/home";
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", home.c_str(), 1);
    EXPECT_EQ(run_game({"CUP.PZQ"}), 0);
    EXPECT_EQ(count_solved_lines(), 3 + 5);
    const char* expected[] = {"20002", "22222", "02220"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(board_cells[row * board_stride + column], expected[row][column] - '0');
}

// The real game, headless, started on a puzzle in a directory of its own; returns the screen
// it shows when the key script has been played.
std::string game_screen(const std::string& directory, const std::string& keys) {
    std::ofstream(directory + "/keys.txt") << keys << " shot=screen.pbm\n";
    std::string command = "cd '" + directory + "' && HOME='" + directory + "' XDG_DATA_HOME='" +
                          directory + "' XDG_CACHE_HOME='" + directory +
                          "' '" TAVIK_BINARY "' --headless --keys=keys.txt CUP.PZQ >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(directory + "/screen.pbm", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(puzzle_tool_program, the_game_opens_a_solved_puzzle_as_if_played) {
    machine.write_file("cup.pic", cup_picture);
    ASSERT_EQ(run("convert cup.pic CUP.PZQ"), 0);
    for (const char* name : {"solved", "played", "fresh"}) {
        std::filesystem::create_directories(path(name));
        std::filesystem::copy_file(path("CUP.PZQ"), path(std::string(name) + "/CUP.PZQ"));
    }
    ASSERT_EQ(run("solve solved/CUP.PZQ"), 0) << err;
    std::string solved = game_screen(path("solved"), "");
    // The same cells filled by hand, the completion's key wait answered, the cursor back home.
    std::string played = game_screen(path("played"),
                                     "Space Right Right Right Right Space Down Space Left Space "
                                     "Left Space Left Space Left Space Down Right Space Right "
                                     "Space Right Space Enter Up Up Left Left Left");
    std::string fresh = game_screen(path("fresh"), "");
    ASSERT_FALSE(solved.empty());
    EXPECT_EQ(solved, played);
    EXPECT_NE(solved, fresh);
    // The played run records the puzzle as solved, so every line of it was solved.
    EXPECT_EQ(machine.read_file("played/TAVIK.FIN"), "CUP.PZQ\r\n");
}

TEST_F(puzzle_tool_program, print_draws_a_sheet_with_heavier_fifth_lines) {
    std::string picture = "##########\n";
    for (int row = 1; row < 10; ++row) picture += "..........\n";
    machine.write_file("ten.pic", picture);
    ASSERT_EQ(run("print ten.pic ten.svg"), 0) << err;
    std::string svg = machine.read_file("ten.svg");
    auto count = [&svg](const std::string& text) {
        int n = 0;
        for (std::size_t at = svg.find(text); at != std::string::npos; at = svg.find(text, at + 1))
            ++n;
        return n;
    };
    // Eleven lines each way: the frame (2 + 2), the fifth ones (1 + 1), the rest thin.
    EXPECT_EQ(count("stroke-width=\"2.5\""), 4);
    EXPECT_EQ(count("stroke-width=\"1.8\""), 2);
    EXPECT_EQ(count("stroke-width=\"0.6\""), 16);
    EXPECT_EQ(count(">10</text>"), 1);  // the first row's clue
    EXPECT_EQ(count("fill=\"#222\""), 0);
    ASSERT_EQ(run("print --solution ten.pic ten.png"), 0) << err;
    std::string png = machine.read_file("ten.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(run("print ten.pic ten.gif"), 2);
    EXPECT_FALSE(machine.exists("ten.gif"));
}

}  // namespace
