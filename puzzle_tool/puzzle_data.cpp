// SPDX-License-Identifier: MIT
#include "puzzle_tool/puzzle_data.h"

#include <algorithm>

#include "model/puzzle_model.h"
#include "solver/solver.h"

namespace {

// Tells whether the game can play a puzzle, carries a puzzle into the formats' fixed-capacity
// value and back, and turns a refused .non text into a tool_error. value_of_puzzle cuts what
// exceeds the tables without a word, and it does not ask playability_problem first, so a caller
// that must keep all clues has to do that itself.
std::size_t longest(const std::vector<std::vector<int>>& lists) {
    std::size_t most = 0;
    for (const auto& list : lists) most = std::max(most, list.size());
    return most;
}

}  // namespace

// The tests run from sizes to clue counts to screen room, and the first that fails gives the text,
// so a puzzle with several problems reports one. Lines are counted from 1 in the text.
std::string playability_problem(const puzzle_data& puzzle) {
    if (puzzle.width < 3 || puzzle.width > 40 || puzzle.height < 3 || puzzle.height > 30)
        return "the game plays 3 to 40 columns and 3 to 30 rows, not " +
               std::to_string(puzzle.width) + " x " + std::to_string(puzzle.height);
    for (std::size_t i = 0; i < puzzle.rows.size(); ++i)
        if (puzzle.rows[i].size() > max_clues)
            return "row " + std::to_string(i + 1) + " has " +
                   std::to_string(puzzle.rows[i].size()) + " clues; the game holds 20 a line";
    for (std::size_t i = 0; i < puzzle.columns.size(); ++i)
        if (puzzle.columns[i].size() > max_clues)
            return "column " + std::to_string(i + 1) + " has " +
                   std::to_string(puzzle.columns[i].size()) + " clues; the game holds 20 a line";
    // The clue numbers share the screen with the board (as the reader's size test says).
    int row_slots = std::max<int>(3, static_cast<int>(longest(puzzle.rows)));
    int column_slots = std::max<int>(3, static_cast<int>(longest(puzzle.columns)));
    // At least 3 slots are reserved even when the clues need fewer. A width of 30 with a row of 14
    // clues makes 44 and is refused, with room for 13; the widest board, 40, just fits with 3.
    if (puzzle.width + row_slots > 43)
        return "a row has " + std::to_string(row_slots) + " clues; beside " +
               std::to_string(puzzle.width) + " columns the screen has room for " +
               std::to_string(43 - puzzle.width);
    if (puzzle.height + column_slots > 33)
        return "a column has " + std::to_string(column_slots) + " clues; with " +
               std::to_string(puzzle.height) + " rows the screen has room for " +
               std::to_string(33 - puzzle.height);
    return "";
}

puzzle_value value_of_puzzle(const puzzle_data& puzzle) {
    puzzle_value value;
    value.row_count = static_cast<std::int16_t>(std::clamp(puzzle.height, 0, max_rows));
    value.col_count = static_cast<std::int16_t>(std::clamp(puzzle.width, 0, max_columns));
    // The clue tables are flat, max_clues entries a line: clue i of row 2 lands at 2 * max_clues +
    // i. The second bound covers a puzzle with fewer lists than its height.
    for (int row = 0; row < value.row_count && row < static_cast<int>(puzzle.rows.size()); ++row)
        for (std::size_t i = 0; i < puzzle.rows[row].size() && i < max_clues; ++i)
            value.row_clues[row * max_clues + i] = static_cast<std::uint8_t>(puzzle.rows[row][i]);
    for (int column = 0;
         column < value.col_count && column < static_cast<int>(puzzle.columns.size()); ++column)
        for (std::size_t i = 0; i < puzzle.columns[column].size() && i < max_clues; ++i)
            value.col_clues[column * max_clues + i] =
                static_cast<std::uint8_t>(puzzle.columns[column][i]);
    // The slot count is capped like the copied clues, so it cannot point past a line's entries.
    value.row_clue_slots =
        static_cast<std::int16_t>(std::min<std::size_t>(longest(puzzle.rows), max_clues));
    value.col_clue_slots =
        static_cast<std::int16_t>(std::min<std::size_t>(longest(puzzle.columns), max_clues));
    copy_text(value.hint, puzzle.hint.c_str(), hint_size);
    value.rotate = puzzle.rotated ? 1 : 0;
    return value;
}

puzzle_data puzzle_of_value(const puzzle_value& value) {
    puzzle_data puzzle;
    puzzle.width = bounded(value.col_count, max_columns);
    puzzle.height = bounded(value.row_count, max_rows);
    clue_set clues =
        clues_of_tables(puzzle.height, puzzle.width, value.row_clues, value.col_clues, max_clues);
    puzzle.rows = clues.rows;
    puzzle.columns = clues.columns;
    puzzle.hint = value.hint;
    // Any nonzero value counts as rotated; value_of_puzzle writes it back as 1.
    puzzle.rotated = value.rotate != 0;
    return puzzle;
}

non_puzzle read_non(const std::string& path, const std::string& text) {
    non_puzzle puzzle;
    non_refusal refusal;
    if (!read_non_form(text, puzzle, refusal))
        throw tool_error(path + ": line " + std::to_string(refusal.line) + ": " + refusal.words);
    return puzzle;
}
