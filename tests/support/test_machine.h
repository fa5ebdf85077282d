// SPDX-License-Identifier: MIT
// A machine for tests: a fresh temporary directory as drive D: (current), scripted keys, the
// screen and the console readable pixel by pixel.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/front_end.h"

class test_front_end : public front_end {
  public:
    std::deque<std::uint16_t> keys;  // next_key takes them in order; empty ends the session
    int presents = 0;
    int bells = 0;
    std::uint64_t waited_microseconds = 0;
    int key_requests = 0;
    // When set, the text grid is read back from the screen at every request for a key.
    bool record_screens = false;
    std::vector<std::string> screens;
    // When set, called at every request for a key (after the screen is recorded), before the
    // key is taken: a test can change the machine there, as the world changes under a player.
    std::function<void()> before_key;

    void present(screen_picture) override { ++presents; }
    std::optional<std::uint16_t> next_key() override;
    void bell() override { ++bells; }
    void wait(std::uint32_t microseconds) override { waited_microseconds += microseconds; }
};

// Resets the machine, the puzzle model and every game module's state; maps a new temporary
// directory as D: and makes D:\ current. The directory is removed when the test ends.
class test_machine {
  public:
    test_machine();
    ~test_machine();
    test_machine(const test_machine&) = delete;
    test_machine& operator=(const test_machine&) = delete;

    test_front_end front;
    std::string root;  // host path of D:\ (no trailing slash)

    // Host-side file access below root (relative paths with '/').
    void write_file(const std::string& relative, const std::string& bytes) const;
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    void push_keys(std::initializer_list<std::uint16_t> codes);
    // Printable ASCII as its US keyboard key, any other byte (Shift-JIS) as an input method
    // delivers it, with scan code 0.
    void type_text(const std::string& text);
};

// Runs the game's real start-up with these arguments (the program name is added) on the
// current test machine; returns its exit status.
int run_game(std::vector<std::string> arguments);

// Row r (80 characters) of a text grid as machine_read_text_grid returns it.
std::string row_of(const std::string& screen, int row);

// Key codes by name, as the key scripts know them: "Esc", "Enter", "F1", "C-x", "a", ...
std::uint16_t key_code(const std::string& name);

// Pixels of video memory (mode 6 layout).
bool pixel(int x, int y);
void set_pixel(int x, int y, bool lit);
void fill_screen(bool lit);
// True when all 64 pixels of the text cell at column, row are lit, as under the block cursor.
bool text_cell_lit(int column, int row);
// The text of one row of the console read back from the screen (80 characters).
std::string screen_text_row(int row);
