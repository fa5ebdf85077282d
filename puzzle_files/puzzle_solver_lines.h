// The line solver over 64-bit masks: bit i stands for cell i of a line of at most 40 cells, and
// every step handles all positions of a run at once.
#pragma once

#include <cstdint>

// The cells a line's runs allow. known_filled and known_empty hold the known cells (bits 0 ..
// length-1). Returns 1 with may_fill and may_empty set to the cells that some layout agreeing
// with the known cells fills, or leaves empty; 0 when no layout agrees (the outputs are then
// not set).
int solve_line_masks(const std::uint8_t* clues, int clue_count, int length,
                     std::uint64_t known_filled, std::uint64_t known_empty, std::uint64_t* may_fill,
                     std::uint64_t* may_empty);

// For known cells that leave the line no layout: a part of them (a mask within known_filled |
// known_empty) that alone leaves it none, found in one pass each way over the cells. Cells
// listed in keep are taken as known but never returned. When some layout does agree, every
// known cell is returned.
std::uint64_t line_contradiction_cells(const std::uint8_t* clues, int clue_count, int length,
                                       std::uint64_t known_filled, std::uint64_t known_empty,
                                       std::uint64_t keep);
