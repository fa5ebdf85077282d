// SPDX-License-Identifier: MIT
// The plain .non text form of open puzzle collections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/clue_lists.h"

struct non_puzzle {
    puzzle_data puzzle;  // its hint stays empty: the title is UTF-8
    std::string title;   // UTF-8, as are the other words
    std::string by;
    std::string copyright;
    std::string license;
    std::string catalogue;
    std::optional<picture> goal;
};

// Why a .non text was refused.
enum class non_error : std::uint8_t {
    none,
    bad_size,             // a width or height that is no positive number
    size_contradicts,     // a second width or height that differs from the first
    no_closing_quote,     // a quoted text that does not end
    not_a_clue,           // a piece of a clue line that is no number
    zero_beside_others,   // a clue of 0 in a list with others
    clues_too_long,       // a clue line that needs more cells than its line has
    section_twice,        // "rows" or "columns" a second time
    section_before_size,  // "rows" or "columns" before both sizes
    section_ends_early,   // fewer clue lines than the size gives
    bad_goal_cell,        // a goal cell that is not 0 or 1
    clue_line_beyond,     // a clue line past the section the size gives
    no_width,
    no_height,
    goal_size,               // a goal of the wrong number of cells
    no_rows,                 // neither a rows section nor a goal
    no_columns,              // neither a columns section nor a goal
    goal_contradicts_row,    // a goal whose row differs from its clues
    goal_contradicts_clues,  // a goal whose rows agree and whose columns do not
};

// The refusal: what, the line of the text it names (from 1), and the reader's words for it
// ("width needs a positive number, not \"x\"").
struct non_refusal {
    non_error error = non_error::none;
    int line = 0;
    std::string words;
};

// Reads the text of a .non file. Lines: "width N", "height N", "rows" and "columns" each
// followed by one clue line per row or column (comma-separated; an empty line or "0" for
// none), 'goal "0101..."' row by row, and the words title, by, copyright, license and
// catalogue; lines starting with "#" and unknown lines are ignored ("rotate 1" keeps the game's
// rotate setting). Without rows and columns the clues come from the goal. False, with the
// refusal, for sizes that are missing or disagree, clue lines that do not fit, a goal of the
// wrong length or one that contradicts the clues; puzzle is then unspecified.
bool read_non_form(const std::string& text, non_puzzle& puzzle, non_refusal& refusal);

// The .non text of a puzzle (the goal only when given).
std::string write_non_form(const non_puzzle& puzzle);
