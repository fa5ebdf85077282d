// SPDX-License-Identifier: MIT
// A quick second solution: most loose puzzles have two solutions that differ in four cells,
// where two rows and two columns each move one cell, so that a solution found by the search
// often settles "more than one" at once.
#pragma once

#include <cstdint>

#include "solver/solver_grid.h"

// A second solution that differs from solution (1 filled, 0 empty, at row x stride + column)
// in exactly four cells, two in each of two rows and two columns. True with it in other (the
// whole grid, lines.cells() bytes), false when there is none of that shape.
template <class mask>
bool find_switched_solution(const puzzle_lines<mask>& lines, const std::uint8_t* solution,
                            std::uint8_t* other);
