// SPDX-License-Identifier: MIT
// What the directory work costs: a key on the largest bundled puzzle (FUJI, 40 x 30), in a quiet
// directory and in one that another process keeps changing; opening the file browser on a
// directory of 100,000 files; and a whole start of the program there, run back to back.
// per_key_* report the time of one key (a 100,000-key game divided by 100,000).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "browser/browser.h"
#include "browser/puzzle_list.h"
#include "frontends/headless/headless_front_end.h"
#include "game/startup.h"
#include "model/puzzle_model.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int keys_per_game = 100000;

std::string make_temporary_directory(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / stem).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Ten keys that come back to the top-left cell: fills and dots on row 0, whose clue list is
// empty, so four of them change the solved count; moves in all directions; the board never
// gets solved.
std::string hundred_thousand_keys() {
    const char* cycle[] = {"Space", "X",    "Space", "Right", "Space",
                           "Space", "Down", "X",     "Up",    "Left"};
    std::string script;
    for (int i = 0; i < keys_per_game - 1; ++i) {
        script += cycle[i % 10];
        script += i % 16 == 15 ? '\n' : ' ';
    }
    return script + "Q\n";
}

// Creates and removes files in a directory and in its parent until it is killed.
pid_t start_busy_neighbour(const std::string& directory) {
    pid_t child = fork();
    if (child != 0) return child;
    const std::string places[] = {directory, fs::path(directory).parent_path().string()};
    for (unsigned long i = 0;; ++i) {
        std::string name = places[i % 2] + "/busy-" + std::to_string(getpid()) + "-" +
                           std::to_string(i % 64) + ".tmp";
        if (i % 128 < 64)
            std::ofstream(name).put('x');
        else
            unlink(name.c_str());
    }
}

// Time per key of a whole scripted game in the headless front end.
void play_keys(benchmark::State& state, bool busy) {
    std::string top = make_temporary_directory("tavik-keys");
    std::string directory = top + "/play";
    fs::create_directories(directory);
    fs::copy_file(std::string(TAVIK_SOURCE_DIR) + "/puzzles/FUJI.PZQ", directory + "/FUJI.PZQ");
    std::string script_file = top + "/keys.txt";
    std::ofstream(script_file) << hundred_thousand_keys();
    pid_t neighbour = busy ? start_busy_neighbour(directory) : 0;

    for (auto _ : state) {
        std::filesystem::remove(directory + "/FUJI.PZA");
        reset_game();
        // Started there as the program starts: the directory is C:\TMP\...\PLAY.
        if (chdir(directory.c_str()) != 0 || !machine_start_in_host_directory()) {
            state.SkipWithError("cannot start in the directory");
            break;
        }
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
        auto start = std::chrono::steady_clock::now();
        run_tavik(2, argv);
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        install_front_end(nullptr);
        state.SetIterationTime(elapsed.count() / keys_per_game);
    }
    if (chdir(fs::temp_directory_path().c_str()) != 0) state.SkipWithError("cannot leave");
    if (neighbour > 0) {
        kill(neighbour, SIGKILL);
        waitpid(neighbour, nullptr, 0);
    }
    machine_reset();
    fs::remove_all(top);
}

void per_key_quiet(benchmark::State& state) {
    play_keys(state, false);
}
BENCHMARK(per_key_quiet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

void per_key_busy(benchmark::State& state) {
    play_keys(state, true);
}
BENCHMARK(per_key_busy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

// 100,000 files: 2,000 puzzles, answers and slots, other files, and one in ten under a long
// name that needs an alias; FUJI.PZQ among them.
std::string crowded_directory() {
    static std::string made;
    if (!made.empty()) return made;
    made = make_temporary_directory("tavik-100k");
    char name[64];
    for (int i = 0; i < 100000 - 1; ++i) {
        if (i % 10 == 9)
            std::snprintf(name, sizeof name, "a longer host name %06d.dat", i);
        else if (i % 50 == 0)
            std::snprintf(name, sizeof name, "P%06d.PZQ", i);
        else
            std::snprintf(name, sizeof name, "P%06d.%s", i, i % 3 ? "PZA" : "PZ1");
        std::ofstream(made + "/" + name).put('x');
    }
    fs::copy_file(std::string(TAVIK_SOURCE_DIR) + "/puzzles/FUJI.PZQ", made + "/FUJI.PZQ");
    return made;
}

struct remove_crowded_directory {
    ~remove_crowded_directory() {
        std::error_code ignored;
        if (std::string made = crowded_directory(); !made.empty()) fs::remove_all(made, ignored);
    }
};

// The browser opened on the directory by a machine that has not read it yet, left with Esc.
void browser_open_100k(benchmark::State& state) {
    static remove_crowded_directory cleanup;
    std::string directory = crowded_directory();
    for (auto _ : state) {
        state.PauseTiming();
        test_front_end keys;
        reset_game();
        machine_map_drive('D', directory);
        dos_select_drive(4);
        dos_change_dir("D:\\");
        install_front_end(&keys);
        bios_set_video_mode(6);
        keys.keys.push_back(0x011B);  // Esc
        char name[name_size] = "FUJI.PZQ";
        state.ResumeTiming();
        browse_for_file(name, "File to Open");
        state.PauseTiming();
        install_front_end(nullptr);
        if (puzzle_count != 200) state.SkipWithError("the list does not hold 200 puzzles");
        state.ResumeTiming();
    }
    machine_reset();
}
BENCHMARK(browser_open_100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The built program started in the directory with a puzzle and a few keys, one start after
// the other (each finds the answer and configuration the last one wrote).
void start_100k_back_to_back(benchmark::State& state) {
    static remove_crowded_directory cleanup;
    std::string directory = crowded_directory();
    std::string script = directory + "/../tavik-100k-keys.txt";
    std::ofstream(script) << "Right Space Down X Left Space Q\n";
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            std::string keys = "--keys=" + script;
            execl(TAVIK_BINARY, TAVIK_BINARY, "--headless", keys.c_str(), "FUJI.PZQ",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not end with status 0");
            break;
        }
    }
    fs::remove(script);
}
BENCHMARK(start_100k_back_to_back)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
