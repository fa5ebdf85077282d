// SPDX-License-Identifier: MIT
// Building the puzzle list of a crowded directory: 10,000 files, 200 of them puzzles, with a
// solved record. The list must be ready within 20 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "browser/puzzle_list.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

std::unique_ptr<test_machine> crowded_directory() {
    auto machine = std::make_unique<test_machine>();
    std::string record;
    char name[16];
    for (int i = 0; i < 10000; ++i) {
        // Puzzles in both forms spread among answer files, slots and other files.
        const char* extension =
            i % 100 == 0 ? "PZQ" : (i % 100 == 25 ? "TXT" : (i % 2 ? "PZA" : "DAT"));
        std::snprintf(name, sizeof name, "F%05d.%s", i, extension);
        machine->write_file(name, std::string(static_cast<std::size_t>(i % 97), 'x'));
        if (i % 200 == 0) record += std::string(name) + "\r\n";
    }
    machine->write_file("TAVIK.FIN", record);
    bios_set_video_mode(6);
    return machine;
}

void build_puzzle_list_of_crowded_directory(benchmark::State& state) {
    auto machine = crowded_directory();
    sort_order = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        bios_set_cursor(0, 0);  // the overflow message of a full list is printed each time
        puzzle_count = static_cast<std::int16_t>(build_puzzle_list(0));
        benchmark::DoNotOptimize(puzzle_count);
    }
    if (puzzle_count != 200) state.SkipWithError("the list does not hold the 200 puzzles");
}
BENCHMARK(build_puzzle_list_of_crowded_directory)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

void scan_crowded_directory_for_puzzles(benchmark::State& state) {
    auto machine = crowded_directory();
    static dir_entry table[puzzle_list_capacity];
    for (auto _ : state) {
        int count = scan_directory(table, "*.PZQ", puzzle_list_capacity, dos_attr_archive);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(scan_crowded_directory_for_puzzles)->Unit(benchmark::kMillisecond);

}  // namespace
