// Reading puzzle files of both forms into the puzzle model.
#pragma once

#include <cstdint>

#include "platform/machine.h"

extern const std::uint8_t clue_delimiters[6];

int load_puzzle(char* name);  // name turned to upper case in place; 0 ok, 1 failure
int read_puzzle(char* name);
int read_grid_puzzle(char* name);
void clean_hint(char* text, int limit);
// Reads one grid-form line (CR, LF or CR LF ends it; the end is not kept). Returns null at the
// end of the file. A CR at the end of one call makes a LF at the start of the next call on the
// same stream part of the same line end.
char* read_text_line(char* buffer, int size, dos_file* stream);
// Forgets the carriage return remembered by read_text_line (each grid file starts afresh).
void forget_text_line_state();
// A decimal number as the reader takes it: blanks and tabs skipped, a sign, the digits.
int read_number(const char* text);
// Splits text at the clue delimiters and stores up to 20 numbers into list; returns how many
// pieces were stored.
int read_clue_line(const char* text, std::uint8_t* list);
