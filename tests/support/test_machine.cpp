// SPDX-License-Identifier: MIT
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/puzzle_list.h"
#include "frontends/headless/key_script.h"
#include "game/startup.h"
#include "kanji/kanji.h"
#include "model/puzzle_model.h"
#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

// Lets tests run the game with scripted input and inspect the outcome. A test machine resets the
// game, maps a temporary directory as a drive and installs its front end, whose queue then answers
// the requests for keys. The free functions work on video memory and the console text, which are
// global, so they take no machine as an argument.
std::optional<std::uint16_t> test_front_end::next_key() {
    ++key_requests;
    if (record_screens) screens.push_back(machine_read_text_grid());
    // Runs before the queue is tested for emptiness, so the hook can still supply the key for this
    // request.
    if (before_key) before_key();
    if (keys.empty()) return std::nullopt;
    std::uint16_t key = keys.front();
    keys.pop_front();
    return key;
}

test_machine::test_machine() {
    reset_game();
    char pattern[] = "/tmp/tavik-test-XXXXXX";
    char* made = mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    root = made;
    if (!machine_map_drive('D', root)) throw std::runtime_error("cannot map D:");
    dos_select_drive(4);
    dos_change_dir("D:\\");
    install_front_end(&front);
}

test_machine::~test_machine() {
    // The installed pointer refers to a member of this object, so it must be withdrawn before that
    // member is destroyed.
    install_front_end(nullptr);
    machine_reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void test_machine::write_file(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string test_machine::read_file(const std::string& relative) const {
    // A missing file reads as an empty string; exists() tells the two apart.
    std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool test_machine::exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(root) / relative);
}

void test_machine::push_keys(std::initializer_list<std::uint16_t> codes) {
    for (std::uint16_t code : codes) front.keys.push_back(code);
}

void test_machine::type_text(const std::string& text) {
    for (char c : text) front.keys.push_back(key_script_typed_code(static_cast<unsigned char>(c)));
}

std::uint16_t key_code(const std::string& name) {
    auto code = key_code_for_name(name);
    if (!code) throw std::runtime_error("unknown key name " + name);
    return *code;
}

bool pixel(int x, int y) {
    // Even lines start at offset 0 and odd lines at 0x2000, with 80 bytes each. Pixel (10, 3) is
    // in byte 0x2000 + 80 + 1, under mask 0x20.
    int offset = 0x2000 * (y % 2) + 80 * (y / 2) + x / 8;
    return (video_memory[offset] & (0x80 >> (x % 8))) != 0;
}

bool text_cell_lit(int column, int row) {
    for (int y = 8 * row; y < 8 * row + 8; ++y)
        for (int x = 8 * column; x < 8 * column + 8; ++x)
            if (!pixel(x, y)) return false;
    return true;
}

void set_pixel(int x, int y, bool lit) {
    int offset = 0x2000 * (y % 2) + 80 * (y / 2) + x / 8;
    std::uint8_t mask = 0x80 >> (x % 8);
    if (lit)
        video_memory[offset] |= mask;
    else
        video_memory[offset] &= static_cast<std::uint8_t>(~mask);
}

void fill_screen(bool lit) {
    for (int i = 0; i < video_memory_size; ++i) video_memory[i] = lit ? 0xFF : 0x00;
}

std::string screen_text_row(int row) {
    return row_of(machine_read_text_grid(), row);
}

int run_game(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tavik");
    // The pointers lead into the strings of arguments, so that vector must not change from here
    // on. The closing null is not counted in argc.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return run_tavik(static_cast<int>(arguments.size()), argv.data());
}

std::string row_of(const std::string& screen, int row) {
    // Rows are 81 characters apart, one more than their text: row 2 starts at 162.
    return screen.substr(static_cast<std::size_t>(row) * 81, 80);
}
