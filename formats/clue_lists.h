// SPDX-License-Identifier: MIT
// A puzzle as lists of runs, of any size, and a picture of filled cells: what the forms
// outside the game's own (the .non form, pictures) read and write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
