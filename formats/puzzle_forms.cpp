// SPDX-License-Identifier: MIT
#include "formats/puzzle_forms.h"

#include <cstdio>
#include <cstring>

#include "formats/byte_source.h"
#include "formats/puzzle_text.h"

namespace {

constexpr int line_size = 200;  // one line as read; longer lines arrive in pieces
constexpr int hint_limit = 49;

// Line counts stop here: one past the storage is enough for the size test to refuse the file,
// and the 16-bit counts can never wrap around on a huge file.
constexpr int row_count_cap = max_rows + 1;
constexpr int col_count_cap = max_columns + 1;

std::uint8_t byte_at(const char* text, int index) {
    return static_cast<std::uint8_t>(text[index]);
}

bool begins_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A hint line: the text after its first ":", otherwise after its first full-width colon.
// Returns false when the line carries no hint.
bool take_hint(const char* line, char* hint) {
    const char* colon = std::strchr(line, ':');
    if (colon != nullptr) {
        copy_text(hint, colon + 1, line_size);
        return true;
    }
    int wide = find_wide_char(line, 0x81, 0x46);
    if (wide < 0) return false;
    copy_text(hint, line + wide + 2, line_size);
    return true;
}

// "rotate=" and a number. Returns false, leaving the setting alone, for any other line.
bool take_rotate(const char* line, puzzle_value& puzzle) {
    if (!begins_with(line, "rotate=")) return false;
    const char* text = line + 7;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+' || *text == '-') ++text;
    if (*text < '0' || *text > '9') return false;
    puzzle.rotate = static_cast<std::int16_t>(read_number(line + 7));
    return true;
}

void clear_tables(puzzle_value& puzzle) {
    std::memset(puzzle.row_clues, 0, sizeof puzzle.row_clues);
    std::memset(puzzle.col_clues, 0, sizeof puzzle.col_clues);
    puzzle.row_count = puzzle.col_count = 0;
    puzzle.row_clue_slots = puzzle.col_clue_slots = 0;
}

int at_least_three(int value) {
    return value < 3 ? 3 : value;
}

bool too_large(const puzzle_value& puzzle) {
    return puzzle.row_count > max_rows || puzzle.col_count > max_columns ||
           puzzle.row_count + at_least_three(puzzle.col_clue_slots) > 33 ||
           puzzle.col_count + at_least_three(puzzle.row_clue_slots) > 43;
}

// One clue line for row or column index of the given table; lines past the storage are read
// only for their slot count.
void store_clue_line(const char* text, std::uint8_t* table, int index, int stored_lines,
                     std::int16_t* slots) {
    std::uint8_t scratch[max_clues] = {};
    std::uint8_t* list = index < stored_lines ? table + index * max_clues : scratch;
    int pieces = read_clue_line(text, list);
    if (pieces > *slots) *slots = static_cast<std::int16_t>(pieces);
}

void store_row(const char* text, puzzle_value& puzzle) {
    store_clue_line(text, puzzle.row_clues, puzzle.row_count, max_rows, &puzzle.row_clue_slots);
    if (puzzle.row_count < row_count_cap) ++puzzle.row_count;
}

void store_column(const char* text, puzzle_value& puzzle) {
    store_clue_line(text, puzzle.col_clues, puzzle.col_count, max_columns, &puzzle.col_clue_slots);
    if (puzzle.col_count < col_count_cap) ++puzzle.col_count;
}

// The size test, and the hint cleaned for a puzzle that passes it.
puzzle_error finish_puzzle(char* hint, puzzle_value& puzzle) {
    if (too_large(puzzle)) {
        clear_tables(puzzle);
        return puzzle_error::too_large;
    }
    clean_hint(hint, hint_limit);
    copy_text(puzzle.hint, hint, hint_size);
    return puzzle_error::none;
}

bool is_block_comment(const char* line) {
    return line[0] == ';' || line[0] == '*' || std::strcmp(line, "\n") == 0;
}

// Reads a number the way the size line allows it: blanks before it, a sign, at least one
// digit. Large values saturate; they are refused anyway.
bool scan_size_number(const char*& text, int& value) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
           *text == '\r')
        ++text;
    bool minus = false;
    if (*text == '+' || *text == '-') minus = *text++ == '-';
    if (*text < '0' || *text > '9') return false;
    int magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (magnitude < 100000) magnitude = magnitude * 10 + (*text - '0');
    value = minus ? -magnitude : magnitude;
    return true;
}

// "[%d×%d]", "[%dX%d]" or "[%dx%d]" on the folded line.
bool parse_size_line(const char* line, int& width, int& height) {
    char folded[line_size];
    fold_full_width(line, folded);
    const char* text = folded;
    if (*text++ != '[') return false;
    if (!scan_size_number(text, width)) return false;
    if (byte_at(text, 0) == 0x81 && byte_at(text, 1) == 0x7E)
        text += 2;
    else if (*text == 'X' || *text == 'x')
        ++text;
    else
        return false;
    if (!scan_size_number(text, height)) return false;
    return *text == ']';
}

bool is_column_number_line(const char* line) {
    return line[0] == ' ' || (line[0] >= '0' && line[0] <= '9') ||
           (byte_at(line, 0) == 0x81 && byte_at(line, 1) == 0x40);
}

// Entry k of every column from one column-number line of two-byte fields. Returns false when
// the line adds up to 0, which ends the column numbers.
bool store_column_numbers(const char* line, int width, int k, puzzle_value& puzzle) {
    int values[max_columns] = {};
    int sum = 0;
    int position = 0;
    for (int column = 0; column < width; ++column) {
        std::uint8_t first = byte_at(line, position);
        if (first < 0x20) continue;  // end of line or a control byte: 0 from here on
        std::uint8_t second = byte_at(line, position + 1);
        char field[3] = {static_cast<char>(first == ' ' ? '0' : first), static_cast<char>(second),
                         '\0'};
        if (second == '\0') {
            field[1] = '\0';
            ++position;
        } else {
            position += 2;
        }
        if (first == 0x81 && second == 0x40) continue;
        values[column] = read_number(field);
        sum += values[column];
    }
    if (sum == 0) return false;
    for (int column = 0; column < width; ++column)
        puzzle.col_clues[column * max_clues + k] = static_cast<std::uint8_t>(values[column]);
    return true;
}

// A grid row: its leading 0x81 cells skipped, the rest read as a row line.
void store_grid_row(const char* line, puzzle_value& puzzle) {
    int position = 0;
    while (byte_at(line, position) == 0x81) {
        if (line[position + 1] == '\0') {
            ++position;
            break;
        }
        position += 2;
    }
    store_row(line + position, puzzle);
}

// The counts are clamped to the storage so that a damaged value is never read past its tables.
int clamped(int value, int limit) {
    return value < 0 ? 0 : (value > limit ? limit : value);
}

// A clue list is written up to its first 0 and never past its 20th entry.
int list_length(const std::uint8_t* list) {
    int length = 0;
    while (length < max_clues && list[length] != 0) ++length;
    return length;
}

void append_number(std::string& text, const char* format, int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, format, value);
    text += digits;
}

// Entries joined by commas; the first is written even when the list is empty.
void append_block_line(std::string& text, const std::uint8_t* list) {
    append_number(text, "%d", list[0]);
    int length = list_length(list);
    for (int i = 1; i < length; ++i) append_number(text, ",%d", list[i]);
    text += '\n';
}

void append_hint_and_rotate(std::string& text, const puzzle_value& puzzle) {
    text += "hint:";
    const void* end = std::memchr(puzzle.hint, '\0', hint_size - 1);
    text.append(puzzle.hint,
                end != nullptr ? static_cast<const char*>(end) - puzzle.hint : hint_size - 1);
    text += '\n';
    if (puzzle.rotate != 0) text += "rotate=1\n";
}

}  // namespace

const char* puzzle_error_text(puzzle_error error) {
    switch (error) {
        case puzzle_error::none:
            break;
        case puzzle_error::format_error:
            return "format error";
        case puzzle_error::too_large:
            return "too large question";
    }
    return "";
}

bool is_grid_form_name(const char* name) {
    return std::strstr(name, ".TXT") != nullptr;
}

puzzle_error read_block_form(std::span<const std::uint8_t> bytes, puzzle_value& puzzle) {
    byte_source file(bytes);
    clear_tables(puzzle);
    puzzle.hint[0] = '\0';
    puzzle.rotate = 0;
    char hint[line_size] = "";
    char line[line_size];

    enum class section { header, rows, gap, columns, rest };
    section now = section::header;
    while (now != section::rest && file.text_line(line, line_size) != nullptr) {
        switch (now) {
            case section::header:
                if (line[0] == '{' || line[0] == 'X')
                    now = section::rows;
                else if (!take_hint(line, hint))
                    take_rotate(line, puzzle);
                break;
            case section::rows:
                if (line[0] == '}')
                    now = section::gap;
                else if (line[0] == 'Y')
                    now = section::columns;
                else if (!is_block_comment(line))
                    store_row(line, puzzle);
                break;
            case section::gap:
                if (line[0] == '{') now = section::columns;
                break;
            case section::columns:
                if (line[0] == '}' || line[0] == 'E')
                    now = section::rest;
                else if (!is_block_comment(line))
                    store_column(line, puzzle);
                break;
            case section::rest:
                break;
        }
    }
    return finish_puzzle(hint, puzzle);
}

puzzle_error read_grid_form(std::span<const std::uint8_t> bytes, puzzle_value& puzzle) {
    byte_source file(bytes);
    puzzle.rotate = 0;
    char hint[line_size] = "";
    char line[line_size];

    int width = 0;
    int height = 0;
    bool have_size = false;
    while (!have_size && file.grid_line(line, line_size) != nullptr) {
        if (parse_size_line(line, width, height)) {
            if (width < 3 || width > 40 || height < 3 || height > 30) break;
            have_size = true;
        } else if (!take_rotate(line, puzzle)) {
            // "rotate=" without a number is no rotate line; it may still carry a hint.
            take_hint(line, hint);
        }
    }
    if (!have_size) return puzzle_error::format_error;
    clear_tables(puzzle);
    puzzle.hint[0] = '\0';

    // Up to the grid: hint lines may stand here too.
    bool have_line = false;
    while (file.grid_line(line, line_size) != nullptr) {
        if (line[0] == '\0' || (!take_hint(line, hint) && byte_at(line, 0) == 0x81 &&
                                (byte_at(line, 1) == 0xA0 || byte_at(line, 1) == 0xA1))) {
            have_line = true;
            break;
        }
    }
    // The grid: the first grid line and every following line that starts with 0x81.
    while (have_line) {
        store_grid_row(line, puzzle);
        have_line = file.grid_line(line, line_size) != nullptr;
        if (have_line && byte_at(line, 0) != 0x81) break;
    }
    puzzle.col_count = static_cast<std::int16_t>(width);
    // Column numbers, one entry of every column per line.
    for (int k = 0; have_line && k < max_clues; ++k) {
        if (line[0] == '\0' || !is_column_number_line(line)) break;
        if (!store_column_numbers(line, width, k, puzzle)) break;
        puzzle.col_clue_slots = static_cast<std::int16_t>(k + 1);
        have_line = file.grid_line(line, line_size) != nullptr;
    }
    return finish_puzzle(hint, puzzle);
}

std::string write_block_form(const puzzle_value& puzzle) {
    int rows = clamped(puzzle.row_count, max_rows);
    int columns = clamped(puzzle.col_count, max_columns);
    std::string text = ";TAVIK.EXE Ver." TAVIK_GAME_VERSION "\n";
    append_hint_and_rotate(text, puzzle);
    text += "{\n";
    for (int row = 0; row < rows; ++row)
        append_block_line(text, puzzle.row_clues + row * max_clues);
    text += "}\n{\n";
    for (int column = 0; column < columns; ++column)
        append_block_line(text, puzzle.col_clues + column * max_clues);
    text += "}\n";
    return with_dos_line_ends(text);
}

std::string write_grid_form(const puzzle_value& puzzle) {
    int rows = clamped(puzzle.row_count, max_rows);
    int columns = clamped(puzzle.col_count, max_columns);
    int column_lines = clamped(puzzle.col_clue_slots, max_clues);
    std::string text;
    append_hint_and_rotate(text, puzzle);
    append_number(text, "[%d\x81\x7E", puzzle.col_count);
    append_number(text, "%d]\n", puzzle.row_count);

    // Every row an empty grid of white squares with its runs after it, split by 0xA5.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) text += "\x81\xA0";
        const std::uint8_t* list = puzzle.row_clues + row * max_clues;
        int length = list_length(list);
        for (int i = 0; i < length; ++i) {
            if (i > 0) text += '\xA5';
            append_number(text, "%d", list[i]);
        }
        text += '\n';
    }

    // Column runs top-aligned under the grid, one two-character field under each square.
    for (int k = 0; k < column_lines; ++k) {
        for (int column = 0; column < columns; ++column) {
            const std::uint8_t* list = puzzle.col_clues + column * max_clues;
            if (k < list_length(list))
                append_number(text, "%2d", list[k]);
            else
                text += "  ";
        }
        text += '\n';
    }
    return with_dos_line_ends(text);
}

std::string with_dos_line_ends(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}
