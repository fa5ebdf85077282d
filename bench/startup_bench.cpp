// SPDX-License-Identifier: MIT
// Start-up time with the kanji fonts installed: the whole program up to its first key wait
// (headless, with no keys, so it ends there, shutdown included), and the font set-up with a first
// glyph on its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/startup.h"
#include "kanji/kanji.h"
#include "model/puzzle_model.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

// The glyph cache in a directory of the benchmark's own while it lives.
class private_cache {
  public:
    private_cache() {
        char pattern[] = "/tmp/tavik-startup-cache-XXXXXX";
        directory_ = mkdtemp(pattern);
        setenv("XDG_CACHE_HOME", directory_.c_str(), 1);
    }
    ~private_cache() { std::filesystem::remove_all(directory_); }
    private_cache(const private_cache&) = delete;
    private_cache& operator=(const private_cache&) = delete;

  private:
    std::string directory_;
};

int run_program_in(const std::string& directory, const char* puzzle) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(127);
        execl(TAVIK_BINARY, TAVIK_BINARY, "--headless", "--keys=/dev/null", puzzle,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a puzzle name (nothing to load), and with a puzzle whose hint is kanji, so that
// glyphs are read before the first key wait (from the glyph cache, which is in a directory of
// the benchmark's own and is made by the first run).
void BM_StartupToFirstKeyWait(benchmark::State& state) {
    const bool with_kanji_hint = state.range(0) != 0;
    char pattern[] = "/tmp/tavik-startup-XXXXXX";
    std::string directory = mkdtemp(pattern);
    private_cache cache;
    const std::string puzzle_source = std::string(TAVIK_SOURCE_DIR) + "/puzzles/FUJI.PZQ";
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts as the first one did, without the configuration it wrote.
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            std::filesystem::remove_all(entry.path());
        if (with_kanji_hint) std::filesystem::copy_file(puzzle_source, directory + "/FUJI.PZQ");
        state.ResumeTiming();
        if (run_program_in(directory, with_kanji_hint ? "FUJI.PZQ" : nullptr) != 0) {
            state.SkipWithError("the program did not end with status 0");
            break;
        }
    }
    std::filesystem::remove_all(directory);
}
BENCHMARK(BM_StartupToFirstKeyWait)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("kanji_hint")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The font part of start-up from a cold font service: the device test, the size search and
// the first glyph (which maps the size's glyphs from the cache, made by the first iteration).
void BM_FontSetupAndFirstGlyph(benchmark::State& state) {
    private_cache cache;
    for (auto _ : state) {
        state.PauseTiming();
        reset_game();
        font_force = font_width = font_height = 0;
        state.ResumeTiming();
        setup_kanji_font();
        fetch_glyph(0x889F, glyph_buffer);
        if (!font_ready) {
            state.SkipWithError("no kanji font found");
            break;
        }
    }
}
BENCHMARK(BM_FontSetupAndFirstGlyph)->Unit(benchmark::kMillisecond);

}  // namespace
