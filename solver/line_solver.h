// The line solver over masks (64 bits, or 128 for lines of more than 62 cells): bit i stands for
// cell i of a line, and every step handles all positions of a run at once.
#pragma once

#include <cstdint>

#include "solver/solver_grid.h"

// The cells a line's runs allow. known_filled and known_empty hold the known cells (bits 0 ..
// length-1). Returns true with may_fill and may_empty set to the cells that some layout agreeing
// with the known cells fills, or leaves empty; false when no layout agrees (the outputs are then
// not set).
template <class mask>
bool solve_line_masks(const std::uint8_t* clues, int clue_count, int length, mask known_filled,
                      mask known_empty, mask* may_fill, mask* may_empty);

// For known cells that leave the line no layout: a part of them (a mask within known_filled |
// known_empty) that alone leaves it none, found in one pass each way over the cells. Cells
// listed in keep are taken as known but never returned. When some layout does agree, every
// known cell is returned.
template <class mask>
mask line_contradiction_cells(const std::uint8_t* clues, int clue_count, int length,
                              mask known_filled, mask known_empty, mask keep);
