// SPDX-License-Identifier: MIT
// Key input, the console cursor, the video mode and the prompt line editor.
#pragma once

#include <cstdint>

std::uint16_t read_key();
void set_text_cursor(int column, int row);
int set_video_mode(int mode);  // returns the previous mode; a negative mode only reports
void draw_text_cursor(int column, int row, int on);
// Edits the zero-terminated text in buffer (at least 26 bytes): at most 25 characters are typed.
// A longer default answer stays whole until the player erases from it; the field shows its last
// 25 characters.
std::uint16_t input_line(int column, int row, char* buffer);
// Writes what the field of input_line shows of a text at that position.
void write_field_text(int column, int row, const char* text);
void clear_prompt();
