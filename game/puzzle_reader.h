// SPDX-License-Identifier: MIT
// Reading puzzle files of both forms into the puzzle model.
#pragma once

#include "formats/puzzle_forms.h"
#include "formats/puzzle_text.h"
#include "platform/machine.h"

int load_puzzle(char* name);  // name turned to upper case in place; 0 ok, 1 failure
int read_puzzle(char* name);
int read_grid_puzzle(char* name);
// Reads one grid-form line (CR, LF or CR LF ends it; the end is not kept). Returns null at the
// end of the file. A CR at the end of one call makes a LF at the start of the next call on the
// same stream part of the same line end.
char* read_text_line(char* buffer, int size, dos_file* stream);
// Forgets the carriage return remembered by read_text_line (each grid file starts afresh).
void forget_text_line_state();
