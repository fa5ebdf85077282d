// SPDX-License-Identifier: MIT
// The two forms of a puzzle file, read from and written to bytes: the block form (clue lists
// between braces) and the grid form (a picture of white squares with the runs beside and
// under it). Nothing here touches a file, the screen or the program-wide model.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/puzzle_model.h"

// Why a file was refused. A refused file still gives its rotate setting (the game keeps it);
// too_large gives empty tables, format_error none at all.
enum class puzzle_error : std::uint8_t { none, format_error, too_large };
// The refusal as the game words it: "format error", "too large question"; "" for none.
const char* puzzle_error_text(puzzle_error error);

// Whether a puzzle file's name (in upper case) asks for the grid form: it contains ".TXT".
bool is_grid_form_name(const char* name);

// A file's bytes exactly as they are on the disk. The block form is text (carriage returns
// dropped, 0x1A ends it); the grid form is read byte for byte.
puzzle_error read_block_form(std::span<const std::uint8_t> bytes, puzzle_value& puzzle);
puzzle_error read_grid_form(std::span<const std::uint8_t> bytes, puzzle_value& puzzle);

// The file's bytes as the game writes them, lines ended by CR LF.
std::string write_block_form(const puzzle_value& puzzle);
std::string write_grid_form(const puzzle_value& puzzle);

// One grid-form line from next_byte (a byte, or -1 at the end): CR, LF or CR LF ends it and is
// not kept. Returns null at the end of the bytes. last_was_carriage_return carries a CR at the
// end of one call into the next, so that a LF then starting the next line is part of the same
// line end.
template <class next_byte_function>
char* take_grid_line(char* buffer, int size, bool& last_was_carriage_return,
                     next_byte_function next_byte) {
    if (size < 1) return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        int byte = next_byte();
        if (byte < 0) {
            buffer[stored] = '\0';
            return nullptr;
        }
        bool after_carriage_return = last_was_carriage_return;
        last_was_carriage_return = byte == '\r';
        if (byte == '\n' && after_carriage_return) continue;
        if (byte == '\n' || byte == '\r') break;
        buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    return buffer;
}

// The bytes of a text file as DOS text mode writes them: every LF becomes CR LF.
std::string with_dos_line_ends(const std::string& text);
