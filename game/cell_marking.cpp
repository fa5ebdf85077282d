// SPDX-License-Identifier: MIT
#include "game/cell_marking.h"

#include <cstdint>

#include "display/board.h"
#include "display/views.h"
#include "model/puzzle_model.h"

namespace {

// One pass over a line of cells spaced step bytes apart: its filled cells must form exactly
// the runs of the clue list, in order, and nothing may be filled after the last run.
int check_line(const std::uint8_t* cells, int length, int step, const std::uint8_t* clues) {
    int p = 0;
    for (int k = 0; k < max_clues && clues[k] != 0; ++k) {
        while (p < length && cells[p * step] < cell_filled) ++p;
        int run = 0;
        while (p < length && cells[p * step] >= cell_filled) {
            ++run;
            ++p;
        }
        if (clues[k] != run) return 0;
    }
    for (; p < length; ++p)
        if (cells[p * step] >= cell_filled) return 0;
    return 1;
}

// The count follows a line's flag going from 0 to 1 or from 1 to 0.
int count_change(int was_solved, int now_solved) {
    if (was_solved == 0 && now_solved == 1) return 1;
    if (was_solved == 1 && now_solved == 0) return -1;
    return 0;
}

// Shows the changed cell and brings its row's and column's solved flags and the count up to
// date.
int cell_changed(int column, int row, int solved_count) {
    if (row < 0 || row >= max_rows || column < 0 || column >= max_columns) return solved_count;
    int value = board_cells[row * board_stride + column];
    draw_cell(column, row, value);
    if (help_mode == 0) draw_picture_cell(column, row, value);

    int was_solved = row_solved[row];
    int now_solved = check_row(row);
    row_solved[row] = static_cast<std::uint8_t>(now_solved);
    solved_count += count_change(was_solved, now_solved);

    was_solved = col_solved[column];
    now_solved = check_column(column);
    col_solved[column] = static_cast<std::uint8_t>(now_solved);
    solved_count += count_change(was_solved, now_solved);
    return solved_count;
}

bool on_board(int column, int row) {
    return column >= 0 && column < columns_in_use() && row >= 0 && row < rows_in_use();
}

}  // namespace

int toggle_fill(int column, int row, int solved_count) {
    if (!on_board(column, row)) return solved_count;
    std::uint8_t& cell = board_cells[row * board_stride + column];
    cell = cell == cell_blank ? cell_filled : cell_blank;
    return cell_changed(column, row, solved_count);
}

int mark_dot(int column, int row, int solved_count) {
    if (!on_board(column, row)) return solved_count;
    board_cells[row * board_stride + column] = cell_dot;
    return cell_changed(column, row, solved_count);
}

int check_row(int row) {
    if (row < 0 || row >= max_rows) return 0;
    return check_line(board_cells + row * board_stride, columns_in_use(), 1,
                      row_clues + row * max_clues);
}

int check_column(int column) {
    if (column < 0 || column >= max_columns) return 0;
    return check_line(board_cells + column, rows_in_use(), board_stride,
                      col_clues + column * max_clues);
}

int count_solved_lines() {
    int solved = 0;
    int rows = rows_in_use();
    int columns = columns_in_use();
    for (int row = 0; row < rows; ++row) {
        row_solved[row] = static_cast<std::uint8_t>(check_row(row));
        solved += row_solved[row];
    }
    for (int column = 0; column < columns; ++column) {
        col_solved[column] = static_cast<std::uint8_t>(check_column(column));
        solved += col_solved[column];
    }
    return solved;
}
