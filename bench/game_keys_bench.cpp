// A whole scripted game in the headless front end: 10,000 key presses on the 40 x 30 puzzle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/puzzle_model.h"
#include "core/startup.h"
#include "frontends/headless/headless_front_end.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

// Every iteration plays the same script from a fresh machine and model. Nothing pauses the timer,
// so the reported time also covers the resets, the drive setup and making the front end.
void scripted_game(benchmark::State& state) {
    std::string directory = std::filesystem::temp_directory_path() / "tavik-bench-game";
    // A directory left by an interrupted run would make copy_file throw, since it does not
    // overwrite by default.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::filesystem::copy_file(std::string(TAVIK_SOURCE_DIR) + "/puzzles/FUJI.PZQ", directory + "/FUJI.PZQ");

    // Sweeps over the board: moves, fills and dots, then quit.
    std::string script;
    const char* moves[] = {"Right", "Space", "Down", "X", "Left", "Space", "PgDn", "Del", "Up", "Home"};
    // 9,999 moves and the final Q make 10,000 keys; a newline replaces the space after every
    // sixteenth (i = 15, 31, ...).
    for (int i = 0; i < 10000 - 1; ++i) {
        script += moves[i % 10];
        script += (i % 16 == 15) ? '\n' : ' ';
    }
    script += "Q\n";
    std::string script_file = directory + "/keys.txt";
    std::ofstream(script_file) << script;

    for (auto _ : state) {
        // Without this, an answer file left by one iteration would still be there for the next.
        std::filesystem::remove(directory + "/FUJI.PZA");
        machine_reset();
        reset_puzzle_model();
        machine_map_drive('D', directory);
        dos_select_drive(4);
        dos_change_dir("D:\\");
        std::string error;
        std::unique_ptr<front_end> end = make_headless_front_end(script_file, &error);
        if (!end) {
            state.SkipWithError(error.c_str());
            break;
        }
        install_front_end(end.get());
        char program[] = "tavik";
        char puzzle[] = "FUJI.PZQ";
        char* argv[] = {program, puzzle, nullptr};
        run_tavik(2, argv);
        // Uninstalled while end still owns it, so no dangling pointer stays installed once the
        // iteration destroys it.
        install_front_end(nullptr);
    }
    machine_reset();
    std::filesystem::remove_all(directory);
}
BENCHMARK(scripted_game)->Unit(benchmark::kMillisecond);

}  // namespace
