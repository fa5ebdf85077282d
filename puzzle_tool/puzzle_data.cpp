#include "puzzle_tool/puzzle_data.h"

#include <algorithm>
#include <cstring>

#include "model/puzzle_model.h"
#include "puzzle_files/puzzle_solver.h"

namespace {

std::vector<int> runs_of(const picture& image, int line, bool is_row) {
    std::vector<int> runs;
    int length = is_row ? image.width : image.height;
    int run = 0;
    for (int i = 0; i <= length; ++i) {
        bool filled = i < length && (is_row ? image.at(line, i) : image.at(i, line));
        if (filled) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

std::size_t longest(const std::vector<std::vector<int>>& lists) {
    std::size_t most = 0;
    for (const auto& list : lists) most = std::max(most, list.size());
    return most;
}

}  // namespace

puzzle_data clues_of_picture(const picture& image) {
    puzzle_data puzzle;
    puzzle.width = image.width;
    puzzle.height = image.height;
    for (int row = 0; row < image.height; ++row) puzzle.rows.push_back(runs_of(image, row, true));
    for (int column = 0; column < image.width; ++column)
        puzzle.columns.push_back(runs_of(image, column, false));
    return puzzle;
}

bool picture_fits(const picture& image, const puzzle_data& puzzle) {
    puzzle_data made = clues_of_picture(image);
    return made.width == puzzle.width && made.height == puzzle.height && made.rows == puzzle.rows &&
           made.columns == puzzle.columns;
}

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

void store_in_model(const puzzle_data& puzzle) {
    std::memset(row_clues, 0, sizeof row_clues);
    std::memset(col_clues, 0, sizeof col_clues);
    std::memset(board_cells, 0, sizeof board_cells);
    row_count = static_cast<std::int16_t>(std::clamp(puzzle.height, 0, max_rows));
    col_count = static_cast<std::int16_t>(std::clamp(puzzle.width, 0, max_columns));
    for (int row = 0; row < row_count && row < static_cast<int>(puzzle.rows.size()); ++row)
        for (std::size_t i = 0; i < puzzle.rows[row].size() && i < max_clues; ++i)
            row_clues[row * max_clues + i] = static_cast<std::uint8_t>(puzzle.rows[row][i]);
    for (int column = 0; column < col_count && column < static_cast<int>(puzzle.columns.size());
         ++column)
        for (std::size_t i = 0; i < puzzle.columns[column].size() && i < max_clues; ++i)
            col_clues[column * max_clues + i] =
                static_cast<std::uint8_t>(puzzle.columns[column][i]);
    row_clue_slots = static_cast<std::int16_t>(std::min<std::size_t>(longest(puzzle.rows), 20));
    col_clue_slots = static_cast<std::int16_t>(std::min<std::size_t>(longest(puzzle.columns), 20));
    copy_text(hint_text, puzzle.hint.c_str(), hint_size);
    rotate_flag = puzzle.rotated ? 1 : 0;
}

puzzle_data take_from_model() {
    puzzle_data puzzle;
    puzzle.width = columns_in_use();
    puzzle.height = rows_in_use();
    for (int row = 0; row < puzzle.height; ++row) {
        const std::uint8_t* list = row_clues + row * max_clues;
        puzzle.rows.emplace_back(list, list + clue_list_length(list));
    }
    for (int column = 0; column < puzzle.width; ++column) {
        const std::uint8_t* list = col_clues + column * max_clues;
        puzzle.columns.emplace_back(list, list + clue_list_length(list));
    }
    puzzle.hint = hint_text;
    puzzle.rotated = rotate_flag != 0;
    return puzzle;
}
