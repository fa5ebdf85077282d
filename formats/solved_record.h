// SPDX-License-Identifier: MIT
// TAVIK.FIN, the solved record of a directory: the name of each solved puzzle, a line each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The record's lines as the puzzle list reads them from the file's bytes: as text (carriage
// returns dropped, 0x1A ends it), in pieces of at most 79 characters, a longer line going on
// as the next; the line end is dropped and a line ends at a zero byte, as a name does.
std::vector<std::string> read_solved_record(std::span<const std::uint8_t> bytes);
// The record's bytes: the marked puzzles' names, then the kept lines, each ended by CR LF.
std::string write_solved_record(std::span<const std::string> marked,
                                std::span<const std::string> kept);
