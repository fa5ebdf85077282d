// SPDX-License-Identifier: MIT
// A puzzle as the tool passes it between forms (formats/clue_lists.h), and what the game's
// model makes of it.
#pragma once

#include <stdexcept>
#include <string>

#include "formats/clue_lists.h"
#include "formats/non_format.h"
#include "formats/puzzle_forms.h"

// A failure that ends the command for one file: the text names the file (and the line).
struct tool_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why the game could not play the puzzle (its sizes, its clue counts, the room for clue numbers
// on the screen), or empty when it can.
std::string playability_problem(const puzzle_data& puzzle);

// The same puzzle as the formats' value, and back.
puzzle_value value_of_puzzle(const puzzle_data& puzzle);
puzzle_data puzzle_of_value(const puzzle_value& value);

// The puzzle of a .non file's text, or a tool_error naming path and the line.
non_puzzle read_non(const std::string& path, const std::string& text);
