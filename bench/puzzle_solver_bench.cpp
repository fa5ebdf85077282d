// The solver's speed: one line of 40 cells with 10 clues, and the whole check (counting
// solutions up to two, line logic) of the bundled puzzles, read by the game's reader, and of
// 1,000 random 40 x 30 pictures of density 0.3 to 0.7 from fixed seeds, each set alone and
// both together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/puzzle_reader.h"
#include "model/puzzle_model.h"
#include "puzzle_files/puzzle_solver.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int random_pictures = 1000;

void line_of_forty(benchmark::State& state) {
    const std::uint8_t clues[10] = {3, 1, 2, 4, 1, 2, 3, 1, 2, 1};
    std::uint8_t start[40];
    std::memset(start, cell_unknown, sizeof start);
    if (state.range(0) == 1) {
        // Some cells already known, as in the middle of a solve.
        start[5] = cell_known_filled;
        start[12] = cell_known_empty;
        start[20] = cell_known_filled;
        start[33] = cell_known_empty;
    }
    std::uint8_t cells[40];
    for (auto _ : state) {
        std::memcpy(cells, start, sizeof cells);
        benchmark::DoNotOptimize(solve_line(clues, 10, 40, cells));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(line_of_forty)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A random picture of 40 x 30 with each cell filled at the given density.
void random_picture(unsigned seed, double density, std::uint8_t* picture) {
    std::mt19937 generator(seed);
    std::bernoulli_distribution filled(density);
    std::memset(picture, 0, max_rows * board_stride);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column)
            picture[row * board_stride + column] = filled(generator) ? cell_filled : cell_blank;
}

struct timing {
    std::vector<double> milliseconds;
    int unique = 0;
    int more_than_one = 0;
    int by_line_logic = 0;
    int stopped = 0;
};

double time_solve(timing& totals) {
    auto begin = std::chrono::steady_clock::now();
    solve_puzzle();
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - begin).count();
    totals.milliseconds.push_back(ms);
    totals.unique += solution_count == 1 && search_stopped == 0;
    totals.more_than_one += solution_count > 1;
    totals.by_line_logic += solution_count == 1 && solved_by_line_logic == 1;
    totals.stopped += search_stopped;
    return ms;
}

void report(benchmark::State& state, timing& totals) {
    std::vector<double>& ms = totals.milliseconds;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["worst_ms"] = ms.back();
    state.counters["unique"] = totals.unique;
    state.counters["more_than_one"] = totals.more_than_one;
    state.counters["line_logic"] = totals.by_line_logic;
    state.counters["stopped"] = totals.stopped;
    state.counters["puzzles"] = static_cast<double>(ms.size());
}

void time_random_pictures(timing& totals) {
    static std::uint8_t picture[max_rows * board_stride];
    for (int i = 0; i < random_pictures; ++i) {
        double density = 0.3 + 0.4 * i / (random_pictures - 1);
        random_picture(static_cast<unsigned>(1000 + i), density, picture);
        set_clues_from_picture(30, 40, picture);
        time_solve(totals);
    }
}

// Every bundled puzzle, each read by the game's reader before it is solved.
void time_bundled_puzzles(timing& totals) {
    test_machine machine;
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAVIK_SOURCE_DIR) + "/puzzles")) {
        std::string name = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        machine.write_file(name, std::string(std::istreambuf_iterator<char>(in), {}));
        names.push_back(name);
    }
    for (const std::string& file : names) {
        char name[name_size];
        copy_text(name, file.c_str(), name_size);
        auto begin = std::chrono::steady_clock::now();
        load_puzzle(name);
        double read_ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        time_solve(totals);
        totals.milliseconds.back() += read_ms;
    }
}

// The bundled puzzles, the random pictures, or both together (the median and the worst asked
// of check are over both).
void check_puzzles(benchmark::State& state, bool bundled, bool random) {
    timing totals;
    for (auto _ : state) {
        totals = timing{};
        if (bundled) time_bundled_puzzles(totals);
        if (random) time_random_pictures(totals);
    }
    report(state, totals);
}
BENCHMARK_CAPTURE(check_puzzles, random_forty_by_thirty, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check_puzzles, bundled_puzzles, true, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check_puzzles, bundled_and_random, true, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
