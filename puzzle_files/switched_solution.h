// A quick second solution: most loose puzzles have two solutions that differ in four cells,
// where two rows and two columns each move one cell, so that a solution found by the search
// often settles "more than one" at once.
#pragma once

#include <cstdint>

#include "puzzle_files/puzzle_solver.h"

// The clues of the puzzle being solved.
struct puzzle_lines {
    int rows;
    int columns;
    const std::uint8_t* row_runs[max_rows];
    std::uint8_t row_run_counts[max_rows];
    const std::uint8_t* column_runs[max_columns];
    std::uint8_t column_run_counts[max_columns];
};

// A second solution that differs from solution (1 filled, 0 empty, at row x max_columns +
// column) in exactly four cells, two in each of two rows and two columns. Returns 1 with it in
// other, or 0 when there is none of that shape.
int find_switched_solution(const puzzle_lines& lines, const std::uint8_t* solution,
                           std::uint8_t* other);
