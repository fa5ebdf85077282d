// SPDX-License-Identifier: MIT
#include "formats/config_form.h"

#include <climits>
#include <cstring>

#include "formats/byte_source.h"
#include "formats/puzzle_forms.h"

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
bool read_file_key(const char* line, config_value& settings, config_line& outcome) {
    const char* rest = after_key(line, "file=");
    char word[config_line_size];
    if (rest == nullptr || !scan_word(rest, word)) return false;
    int room = name_size - 1;
    if (std::strchr(word, '.') == nullptr) room -= static_cast<int>(std::strlen(puzzle_extension));
    if (static_cast<int>(std::strlen(word)) > room) {
        outcome = config_line::left_out;
        return true;
    }
    copy_text(settings.puzzle_path, word, name_size);
    add_puzzle_extension(settings.puzzle_path, name_size);
    outcome = config_line::setting;
    return true;
}

// The same for a directory too long for data_dir. A lower-case drive letter is raised, since
// directories are kept with the drive in upper case.
bool read_data_path_key(const char* line, config_value& settings, config_line& outcome) {
    const char* rest = after_key(line, "data_path=");
    char word[config_line_size];
    if (rest == nullptr || !scan_word(rest, word)) return false;
    if (static_cast<int>(std::strlen(word)) > dir_size - 1) {
        outcome = config_line::left_out;
        return true;
    }
    if (word[0] >= 'a' && word[0] <= 'z' && word[1] == ':')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    copy_text(settings.data_dir, word, dir_size);
    outcome = config_line::setting;
    return true;
}

bool read_number_pair_key(const char* line, config_value& settings, config_line& outcome) {
    const char* rest = after_key(line, "number=");
    int x = 0;
    if (rest == nullptr || !scan_number(rest, &x)) return false;
    settings.number_side_x = static_cast<std::int16_t>(x);
    outcome = config_line::partial;
    int y = 0;
    if (*rest != ',') return true;
    ++rest;
    if (!scan_number(rest, &y)) return true;
    settings.number_side_y = static_cast<std::int16_t>(y);
    outcome = config_line::setting;
    return true;
}

}  // namespace

config_line read_config_line(const char* line, config_value& settings) {
    if (line[0] == ';' || line[0] == '*' || line[0] == '\n') return config_line::comment;
    config_line outcome = config_line::setting;
    int value = 0;
    if (read_file_key(line, settings, outcome)) return outcome;
    if (read_number_key(line, "help_mode=", &value)) {
        settings.help_mode = static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
        return config_line::setting;
    }
    if (read_data_path_key(line, settings, outcome)) return outcome;
    if (read_number_pair_key(line, settings, outcome)) return outcome;
    if (read_number_key(line, "picture_width=", &value)) {
        if (value < narrowest_picture) value = narrowest_picture;
        if (value > widest_picture) value = widest_picture;
        settings.picture_width = static_cast<std::int16_t>(value);
        return config_line::setting;
    }
    if (read_number_key(line, "negative=", &value)) {
        settings.negative = static_cast<std::int16_t>(value);
        return config_line::setting;
    }
    if (read_number_key(line, "sort=", &value)) {
        settings.sort_order = static_cast<std::int16_t>(value);
        return config_line::setting;
    }
    return config_line::unknown;
}

std::vector<config_line> read_config_form(std::span<const std::uint8_t> bytes,
                                          config_value& settings) {
    std::vector<config_line> outcomes;
    byte_source source(bytes);
    char line[config_line_size];
    while (source.text_line(line, config_line_size) != nullptr)
        outcomes.push_back(read_config_line(line, settings));
    return outcomes;
}

std::string write_config_form(const config_value& settings) {
    std::string text = "version=" TAVIK_GAME_VERSION "\n";
    auto add = [&text](const char* key, const char* value) {
        text += key;
        text += value;
        text += '\n';
    };
    auto number = [](int value) { return std::to_string(value); };
    add("file=", settings.puzzle_path);
    add("help_mode=", number(settings.help_mode).c_str());
    add("data_path=", settings.data_dir);
    add("number=", (number(settings.number_side_x) + "," + number(settings.number_side_y)).c_str());
    add("picture_width=", number(settings.picture_width).c_str());
    add("negative=", number(settings.negative).c_str());
    add("sort=", number(settings.sort_order).c_str());
    return with_dos_line_ends(text);
}
