// SPDX-License-Identifier: MIT
// The play screen: board layout, grid, clue numbers, cells and the play cursor.
#pragma once

#include <cstdint>

// One cell of the board in pixels; the clue numbers take the same room each.
inline constexpr int cell_width = 10;
inline constexpr int cell_height = 6;

extern std::int16_t board_left;
extern std::int16_t board_right;
extern std::int16_t board_top;
extern std::int16_t board_bottom;

extern const std::uint16_t cell_patterns[3][5];
extern const std::uint16_t cell_keep_masks[8];
extern const std::uint16_t cursor_span_masks[8];
extern const std::uint16_t cursor_edge_masks[8];
extern const std::uint8_t digit_glyphs[30 * 7];

void compute_board_layout();
void draw_board();
void draw_cell(int column, int row, int state);
void toggle_cursor(int column, int row);
void draw_row_clues(int row);
void draw_col_clues(int column);
void draw_clue_number(int x, int y, int value);
int clue_sum_difference();
