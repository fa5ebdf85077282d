// SPDX-License-Identifier: MIT
// The cost of one fill key and of rebuilding the whole play screen on the largest board.
#include <benchmark/benchmark.h>

#include "display/board.h"
#include "display/views.h"
#include "game/cell_marking.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

// 40 x 30 with three clue slots each way (the most the screen holds), every list full with
// numbers from 1 to 12, and a chequered board; the picture panel shown.
void set_up_largest_puzzle() {
    row_count = 30;
    col_count = 40;
    row_clue_slots = 3;
    col_clue_slots = 3;
    for (int row = 0; row < row_count; ++row)
        for (int k = 0; k < 3; ++k)
            row_clues[row * max_clues + k] = static_cast<std::uint8_t>(1 + (row + k) % 12);
    for (int column = 0; column < col_count; ++column)
        for (int k = 0; k < 3; ++k)
            col_clues[column * max_clues + k] = static_cast<std::uint8_t>(1 + (column * k) % 12);
    for (int row = 0; row < row_count; ++row)
        for (int column = 0; column < col_count; ++column)
            board_cells[row * board_stride + column] = (row + column) % 3 == 0   ? cell_filled
                                                       : (row + column) % 3 == 1 ? cell_dot
                                                                                 : cell_blank;
    copy_text(puzzle_path, "LARGEST.PZQ", name_size);
    hint_text[0] = '\0';
    help_mode = 0;
    compute_board_layout();
    draw_board();
    draw_lower_panel();
}

// One Space key on a cell: the cell, its picture block and the two line tests.
void fill_key_on_largest_board(benchmark::State& state) {
    test_machine machine;
    set_up_largest_puzzle();
    int count = count_solved_lines();
    for (auto _ : state) {
        count = toggle_fill(21, 17, count);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fill_key_on_largest_board);

void cursor_on_largest_board(benchmark::State& state) {
    test_machine machine;
    set_up_largest_puzzle();
    for (auto _ : state) {
        toggle_cursor(21, 17);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(cursor_on_largest_board);

// The whole play screen: mode reset, title, file name, "No hint.", grid, clues and cells.
void full_board_of_largest_puzzle(benchmark::State& state) {
    test_machine machine;
    set_up_largest_puzzle();
    for (auto _ : state) {
        draw_board();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(full_board_of_largest_puzzle);

}  // namespace
