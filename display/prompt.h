// Key input, the console cursor, the video mode and the prompt line editor.
#pragma once

#include <cstdint>

std::uint16_t read_key();
void set_text_cursor(int column, int row);
int set_video_mode(int mode);  // returns the previous mode; a negative mode only reports
void draw_text_cursor(int column, int row, int on);
std::uint16_t input_line(int column, int row, char* buffer);  // buffer of at least 26 bytes
void clear_prompt();
