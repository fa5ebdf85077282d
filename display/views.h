// SPDX-License-Identifier: MIT
// The title, the command help and the picture view of the left panel.
#pragma once

#include <cstdint>

extern const std::uint8_t title_bitmap[2 + 8 * 7];

void draw_title();
void draw_lower_panel();
void draw_picture_cell(int column, int row, int value);
int picture_x(int picture_column);
