// SPDX-License-Identifier: MIT
// The text rules both puzzle forms and the editor share: numbers, clue lists, hints and
// full-width characters, on Shift-JIS bytes.
#pragma once

#include <cstdint>

extern const std::uint8_t clue_delimiters[6];

// A decimal number as the reader takes it: blanks and tabs skipped, a sign, the digits.
int read_number(const char* text);
// Splits text at the clue delimiters and stores up to 20 numbers into list; returns how many
// pieces were stored.
int read_clue_line(const char* text, std::uint8_t* list);
// Trims a hint and keeps it within limit bytes (its first sentence when that fits).
void clean_hint(char* text, int limit);
// Copies source with every full-width form of an ASCII character turned into that character.
// destination holds at least as many bytes as source.
void fold_full_width(const char* source, char* destination);
// Offset of the two-byte character first second in text, walking whole characters so that a
// trail byte never starts a match; -1 when absent.
int find_wide_char(const char* text, std::uint8_t first, std::uint8_t second);
