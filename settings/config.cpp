// SPDX-License-Identifier: MIT
#include "settings/config.h"

#include <climits>
#include <cstring>

#include "model/puzzle_model.h"
#include "platform/machine.h"

namespace {

constexpr int config_line_size = 100;  // lines are read in pieces of 99 characters
constexpr int widest_picture = 4;      // the picture panel holds at most 4 pixels a cell
constexpr int narrowest_picture = 2;

// The field rules of formatted reading: %d and %s both skip white space first.
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const char* after_key(const char* line, const char* key) {
    std::size_t length = std::strlen(key);
    return std::strncmp(line, key, length) == 0 ? line + length : nullptr;
}

// A decimal integer, optionally signed; values beyond int are held at its limits.
bool scan_number(const char*& text, int* value) {
    const char* p = text;
    while (is_white(*p)) ++p;
    bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (*p - '0');
    if (minus)
        *value = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN
                                                                 : static_cast<int>(-magnitude);
    else
        *value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
    text = p;
    return true;
}

// A word up to the first white space; false when there is none. The line is at most 99
// characters, so the word always fits a line-sized buffer.
bool scan_word(const char* text, char* word) {
    while (is_white(*text)) ++text;
    int length = 0;
    while (text[length] != '\0' && !is_white(text[length]) && length < config_line_size - 1) {
        word[length] = text[length];
        ++length;
    }
    word[length] = '\0';
    return length > 0;
}

bool read_number_key(const char* line, const char* key, int* value) {
    const char* rest = after_key(line, key);
    return rest != nullptr && scan_number(rest, value);
}

// A file name that does not fit puzzle_path with its extension is left out rather than cut,
// so that no half name is ever loaded.
bool read_file_key(const char* line) {
    const char* rest = after_key(line, "file=");
    char word[config_line_size];
    if (rest == nullptr || !scan_word(rest, word)) return false;
    int room = name_size - 1;
    if (std::strchr(word, '.') == nullptr) room -= static_cast<int>(std::strlen(puzzle_extension));
    if (static_cast<int>(std::strlen(word)) > room) return true;
    copy_text(puzzle_path, word, name_size);
    add_puzzle_extension(puzzle_path, name_size);
    return true;
}

// The same for a directory too long for data_dir. A lower-case drive letter is raised, since
// directories are kept with the drive in upper case.
bool read_data_path_key(const char* line) {
    const char* rest = after_key(line, "data_path=");
    char word[config_line_size];
    if (rest == nullptr || !scan_word(rest, word)) return false;
    if (static_cast<int>(std::strlen(word)) > dir_size - 1) return true;
    if (word[0] >= 'a' && word[0] <= 'z' && word[1] == ':')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    copy_text(data_dir, word, dir_size);
    return true;
}

// The data_path text that start-up turned into a directory in full, and that directory; both
// empty when the file named a drive.
char given_data_path[dir_size];
char resolved_data_path[dir_size];

bool read_number_pair_key(const char* line) {
    const char* rest = after_key(line, "number=");
    int x = 0;
    if (rest == nullptr || !scan_number(rest, &x)) return false;
    number_side_x = static_cast<std::int16_t>(x);
    int y = 0;
    if (*rest != ',') return false;
    ++rest;
    if (!scan_number(rest, &y)) return false;
    number_side_y = static_cast<std::int16_t>(y);
    return true;
}

void read_config_line(const char* line) {
    int value = 0;
    if (read_file_key(line)) return;
    if (read_number_key(line, "help_mode=", &value)) {
        help_mode = static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
        return;
    }
    if (read_data_path_key(line)) return;
    if (read_number_pair_key(line)) return;
    if (read_number_key(line, "picture_width=", &value)) {
        if (value < narrowest_picture) value = narrowest_picture;
        if (value > widest_picture) value = widest_picture;
        picture_width = static_cast<std::int16_t>(value);
        return;
    }
    if (read_number_key(line, "negative=", &value)) {
        negative = static_cast<std::int16_t>(value);
        return;
    }
    if (read_number_key(line, "sort=", &value)) sort_order = static_cast<std::int16_t>(value);
}

}  // namespace

void keep_data_path_text(const char* given, const char* resolved) {
    copy_text(given_data_path, given, dir_size);
    copy_text(resolved_data_path, resolved, dir_size);
}

void read_config(const char* name) {
    keep_data_path_text("", "");
    dos_file* file = dos_open(name, "r");
    if (file == nullptr) return;
    char line[config_line_size];
    for (;;) {
        std::memset(line, 0, sizeof line);
        if (dos_gets(line, config_line_size, file) == nullptr) break;
        line[config_line_size - 1] = '\0';
        if (line[0] == ';' || line[0] == '*' || line[0] == '\n') continue;
        read_config_line(line);
    }
    dos_close(file);
}

void write_config(const char* name) {
    dos_file* file = dos_open(name, "w");
    if (file == nullptr) return;
    dos_printf(file, "version=%s\n", TAVIK_GAME_VERSION);
    dos_printf(file, "file=%s\n", puzzle_path);
    dos_printf(file, "help_mode=%d\n", help_mode);
    bool as_given = given_data_path[0] != '\0' && std::strcmp(data_dir, resolved_data_path) == 0;
    dos_printf(file, "data_path=%s\n", as_given ? given_data_path : data_dir);
    dos_printf(file, "number=%d,%d\n", number_side_x, number_side_y);
    dos_printf(file, "picture_width=%d\n", picture_width);
    dos_printf(file, "negative=%d\n", negative);
    dos_printf(file, "sort=%d\n", sort_order);
    dos_close(file);
}
