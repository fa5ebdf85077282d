// SPDX-License-Identifier: MIT
// A puzzle as the tool passes it between forms, and what the game's model makes of it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/puzzle_forms.h"

// A failure that ends the command for one file: the text names the file (and the line).
struct tool_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct puzzle_data {
    int width = 0;
    int height = 0;
    std::vector<std::vector<int>> rows;     // run lengths of each row, left to right
    std::vector<std::vector<int>> columns;  // of each column, top to bottom
    std::string hint;                       // Shift-JIS, as the game keeps it
    bool rotated = false;
    bool operator==(const puzzle_data&) const = default;
};

struct picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> filled;  // row by row, 1 where the cell is filled
    bool at(int row, int column) const { return filled[row * width + column] != 0; }
};

// The clues of a picture.
puzzle_data clues_of_picture(const picture& image);
// Whether the filled cells of image form exactly the clues of puzzle.
bool picture_fits(const picture& image, const puzzle_data& puzzle);

// Why the game could not play the puzzle (its sizes, its clue counts, the room for clue numbers
// on the screen), or empty when it can.
std::string playability_problem(const puzzle_data& puzzle);

// The game's model set to the puzzle: sizes, clue lists, clue slots (the longest lists), hint
// and rotate setting; the board cleared. The puzzle must be playable.
void store_in_model(const puzzle_data& puzzle);
// The same puzzle as the formats' value, and back.
puzzle_value value_of_puzzle(const puzzle_data& puzzle);
puzzle_data puzzle_of_value(const puzzle_value& value);
