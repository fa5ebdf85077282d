// SPDX-License-Identifier: MIT
// Draws the desktop icons from the game's own pixels: a small puzzle, solved, on the play
// screen as the game draws it, its board cut out, the monitor's tall pixels undone, and scaled
// into squares of the sizes asked for.
//
// Usage: make_icons OUTPUT_DIR PUZZLE_FILE SIZE...
// writes OUTPUT_DIR/SIZExSIZE/apps/tavik.png for each size.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/board.h"
#include "frontends/png_writer.h"
#include "game/puzzle_reader.h"
#include "game/startup.h"
#include "kanji/kanji.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "game/puzzle_reader.h"
#include "solver/solver.h"

namespace fs = std::filesystem;

namespace {

// Each pixel of the 640 x 200 screen was this many times as tall as wide on a 4:3 monitor.
constexpr double pixel_aspect = 2.4;

// Fills board_cells with the solution of the loaded puzzle; false when it has none.
bool solve_loaded_puzzle() {
    solve_report report =
        solve(clues_of_tables(row_count, col_count, row_clues, col_clues, max_clues));
    if (report.solutions_found == 0) return false;
    for (int r = 0; r < row_count; ++r)
        for (int c = 0; c < col_count; ++c)
            board_cells[r * board_stride + c] = report.filled(r, c) ? cell_filled : cell_blank;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIR PUZZLE_FILE SIZE...\n");
        return 2;
    }
    // The game reads the puzzle from a drive of its own, where no answer file can stand.
    char pattern[] = "/tmp/tavik-icons-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string drive = pattern;
    std::error_code failure;
    fs::copy_file(argv[2], drive + "/ICON.PZQ", failure);
    reset_game();
    bool ready = !failure && machine_map_drive('D', drive) && dos_select_drive(4) > 0 &&
                 dos_change_dir("D:\\") == 0;
    char name[name_size] = "ICON.PZQ";
    bool solved = ready && load_puzzle(name) == 0 && solve_loaded_puzzle();
    fs::remove_all(drive, failure);
    if (!solved) {
        std::fprintf(stderr, "make_icons: %s is not a puzzle with a solution\n", argv[2]);
        return 1;
    }
    draw_board();
    std::array<std::uint8_t, screen_row_bytes * screen_height> screen;
    machine_render_screen(screen);
    auto lit = [&screen](int x, int y) {
        return (screen[y * screen_row_bytes + x / 8] >> (7 - x % 8)) & 1;
    };

    const int left = board_left, top = board_top;
    const int width = board_right - board_left + 1, height = board_bottom - board_top + 1;
    for (int index = 3; index < argc; ++index) {
        int size = std::atoi(argv[index]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icons: bad size %s\n", argv[index]);
            return 2;
        }
        // The board as the monitor showed it, as large as fits with a small margin.
        double margin = size / 16.0;
        double scale =
            std::min((size - 2 * margin) / width, (size - 2 * margin) / (height * pixel_aspect));
        double shown_width = width * scale, shown_height = height * pixel_aspect * scale;
        double offset_x = (size - shown_width) / 2, offset_y = (size - shown_height) / 2;
        // A square of the dark screen around it, as the monitor showed the board: one bit a
        // pixel, bit 7 leftmost, as the screenshots are written.
        const int row_bytes = (size + 7) / 8;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(row_bytes) * size, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                double sx = (x + 0.5 - offset_x) / scale;
                double sy = (y + 0.5 - offset_y) / (scale * pixel_aspect);
                bool on_board = sx >= 0 && sy >= 0 && sx < width && sy < height;
                if (on_board && lit(left + static_cast<int>(sx), top + static_cast<int>(sy)))
                    rows[static_cast<std::size_t>(y) * row_bytes + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        std::string directory = std::string(argv[1]) + "/" + std::to_string(size) + "x" +
                                std::to_string(size) + "/apps";
        fs::create_directories(directory, failure);
        if (failure || !write_one_bit_png(directory + "/tavik.png", size, size, rows)) {
            std::fprintf(stderr, "make_icons: cannot write %s/tavik.png\n", directory.c_str());
            return 1;
        }
    }
    machine_reset();
    return 0;
}
