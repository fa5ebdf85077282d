// The solver of the puzzle held in the model's clue tables: a line solver, propagation of
// lines until nothing changes, probing, and a search that counts solutions up to two (it
// learns a clause from every contradiction, see puzzle_solver_search.h).
#pragma once

#include <cstdint>

#include "model/puzzle_model.h"

// What is known of a cell: a bit for "may be empty" and one for "may be filled". A cell with
// neither bit cannot be laid out.
enum : std::uint8_t {
    cell_may_be_empty = 1,
    cell_may_be_filled = 2,
    cell_known_empty = cell_may_be_empty,
    cell_known_filled = cell_may_be_filled,
    cell_unknown = cell_may_be_empty | cell_may_be_filled,
};

inline constexpr int max_line_length = max_columns;
inline constexpr int max_cells = max_rows * max_columns;

// Narrows cells (length knowledge bytes) to what every layout of the runs that agrees with
// them allows: a cell keeps "may be filled" only when some layout fills it, "may be empty" only
// when some layout leaves it empty. Time grows with clue_count (the cells go by as one mask).
// Returns 1, or 0 when no layout agrees with the cells (they are then left as they were).
int solve_line(const std::uint8_t* clues, int clue_count, int length, std::uint8_t* cells);

// A clue list as the game reads it: entries up to the first 0, never more than 20.
int clue_list_length(const std::uint8_t* list);

// Sets the model's sizes, clue tables and clue slot counts (the longest lists) to those of a
// picture: cell_filled where a cell is filled, at row x 40 + column. Returns 1, or 0 when a line
// has more than 20 runs (only its first 20 are kept).
int set_clues_from_picture(int rows, int columns, const std::uint8_t* picture);

// What solve_puzzle found.
extern int solution_count;  // 0, 1, or 2 for more than one
// The first solution found (valid when solution_count > 0), cell_filled or cell_blank at
// row x 40 + column, as the board holds it.
extern std::uint8_t solver_solution[max_rows * board_stride];
// With two solutions: the first two cells, in reading order, where they differ.
extern int difference_rows[2];
extern int difference_columns[2];
// 1 when line logic alone settles every cell (and finds no contradiction).
extern int solved_by_line_logic;
// Cells line logic left open (0 when it solves the puzzle).
extern int cells_open_after_line_logic;
// The difficulty figure: rounds of line logic in all, a round taking once every line that the
// round before changed. Rounds run while probing count too, and each guess of the search
// counts as one, so a puzzle that line logic solves scores its propagation depth and one that
// needs more scores far higher.
extern long logic_rounds;
// Guesses the search made (0 when line logic and probing were enough).
extern long search_guesses;
// The probing and the search stop once they have solved this many lines (when not 0), which
// keeps the time bounded; the search also counts each explanation of a contradiction by a
// line and, as a few lines each, the lines it weighs to guide its guesses; a line takes about a
// third of a microsecond. search_stopped is then 1, and
// solution_count is only what was found by then (0 or 1).
extern long search_line_limit;
extern int search_stopped;
inline constexpr long default_line_limit = 250000;
// Lines solved by the probing and the search.
extern long search_line_solves;

// Solves the puzzle of the model (row_count x col_count, row_clues, col_clues) and fills in
// the results above. The board is not touched.
void solve_puzzle();
