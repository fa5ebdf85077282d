// SPDX-License-Identifier: MIT
// The cost of the frame-buffer primitives over the whole screen and in the sizes the game uses.
#include <benchmark/benchmark.h>

#include "display/frame_buffer.h"
#include "platform/machine.h"

namespace {

void full_screen_clear(benchmark::State& state) {
    for (auto _ : state) {
        clear_rect(0, 0, 639, 199);
        benchmark::DoNotOptimize(video_memory[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 16000);
}
BENCHMARK(full_screen_clear);

void full_screen_invert(benchmark::State& state) {
    for (auto _ : state) {
        invert_rect(0, 0, 639, 199);
        benchmark::DoNotOptimize(video_memory[0]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 16000);
}
BENCHMARK(full_screen_invert);

// Unaligned edges: the first and last byte of every line take a mask.
void unaligned_invert(benchmark::State& state) {
    for (auto _ : state) {
        invert_rect(3, 1, 636, 198);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(unaligned_invert);

// The play cursor and a board cell: a small inverted rectangle.
void cell_invert(benchmark::State& state) {
    for (auto _ : state) {
        invert_rect(301, 61, 305, 65);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(cell_invert);

void board_grid_lines(benchmark::State& state) {
    for (auto _ : state) {
        for (int y = 20; y <= 190; y += 6) draw_hline(210, 630, y, 0x55);
        for (int x = 210; x <= 630; x += 6) draw_vline(20, 190, x, 0x55);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(board_grid_lines);

void digit_blits(benchmark::State& state) {
    const std::uint8_t glyph[] = {6, 7, 0x78, 0xCC, 0xDC, 0xFC, 0xEC, 0xCC, 0x78};
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) blit_bitmap(200 + 4 * i, 10 + (i % 20) * 9, glyph);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(digit_blits);

void text_block_scroll(benchmark::State& state) {
    for (auto _ : state) {
        scroll_text_up(26, 2, 78, 23);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(text_block_scroll);

}  // namespace
