// Answer files and save slots: the player's board, a digit a cell ('0' blank, '1' dot,
// '2' filled), a line a row.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The file's bytes for the first rows x columns cells of board (row x 40 + column), lines
// ended by CR LF.
std::string write_answer_form(const std::uint8_t* board, int rows, int columns);
// Reads rows x columns cells into board from a file's bytes (as text: carriage returns
// dropped, 0x1A ends it; whatever byte follows a row is its line end). False when a cell is
// not a digit 0 to 2 or the bytes end first; board then holds what was read before.
bool read_answer_form(std::span<const std::uint8_t> bytes, int rows, int columns,
                      std::uint8_t* board);
