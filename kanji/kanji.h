// SPDX-License-Identifier: MIT
// Kanji font set-up, glyph fetch and Shift-JIS text drawing.
#pragma once

#include <cstdint>

#include "platform/machine.h"

extern int font_ready;
extern far_address wide_glyph_routine;
extern far_address narrow_glyph_routine;
extern std::uint8_t glyph_buffer[34];

void setup_kanji_font();
far_address find_glyph_routine(int width, int height, int kind);
void fetch_glyph(std::uint16_t code, std::uint8_t* buffer);
void draw_text(int left, int right, int row, const char* text);
void reset_kanji_font();  // font state back to its start values
