// SPDX-License-Identifier: MIT
// The plain .non text form of open puzzle collections.
#pragma once

#include <optional>
#include <string>

#include "puzzle_tool/puzzle_data.h"

struct non_puzzle {
    puzzle_data puzzle;  // its hint stays empty: the title is UTF-8
    std::string title;   // UTF-8, as are the other words
    std::string by;
    std::string copyright;
    std::string license;
    std::string catalogue;
    std::optional<picture> goal;
};

// Reads the text of a .non file. Lines: "width N", "height N", "rows" and "columns" each
// followed by one clue line per row or column (comma-separated; an empty line or "0" for
// none), 'goal "0101..."' row by row, and the words title, by, copyright, license and
// catalogue; lines starting with "#" and unknown lines are ignored ("rotate 1" keeps the game's
// rotate setting). Without rows and columns the clues come from the goal. A tool_error names
// path and the line for sizes that are missing or disagree, clue lines that do not fit, a goal
// of the wrong length or one that contradicts the clues.
non_puzzle read_non(const std::string& path, const std::string& text);

// The .non text of a puzzle (the goal only when given).
std::string write_non(const non_puzzle& puzzle);
