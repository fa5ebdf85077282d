#include "game/puzzle_reader.h"

#include <cstring>

#include "display/board.h"
#include "display/message_box.h"
#include "game/answer_files.h"
#include "kanji/kanji.h"
#include "model/puzzle_model.h"

const std::uint8_t clue_delimiters[6] = {0x2C, 0x2E, 0xA4, 0xA5, 0x20, 0x09};

namespace {

constexpr int line_size = 200;  // one line as read; longer lines arrive in pieces
constexpr int hint_limit = 49;

const char format_error[] = "format error";
const char too_large_question[] = "too large question";

// Line counts stop here: one past the storage is enough for the size test to refuse the file,
// and the 16-bit counts of the model can never wrap around on a huge file.
constexpr int row_count_cap = max_rows + 1;
constexpr int col_count_cap = max_columns + 1;

// The grid-form line reader remembers a carriage return across calls, for this stream only.
const dos_file* remembered_stream = nullptr;
bool last_was_carriage_return = false;

bool is_delimiter(std::uint8_t byte) {
    for (std::uint8_t delimiter : clue_delimiters)
        if (byte == delimiter) return true;
    return false;
}

std::uint8_t byte_at(const char* text, int index) {
    return static_cast<std::uint8_t>(text[index]);
}

// Offset of the two-byte character first second in text, walking whole characters so that a
// trail byte never starts a match; -1 when absent.
int find_wide_char(const char* text, std::uint8_t first, std::uint8_t second) {
    for (int i = 0; text[i] != '\0';) {
        if (is_lead_byte(byte_at(text, i))) {
            if (text[i + 1] == '\0') return -1;
            if (byte_at(text, i) == first && byte_at(text, i + 1) == second) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return -1;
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
bool take_rotate(const char* line) {
    if (!begins_with(line, "rotate=")) return false;
    const char* text = line + 7;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+' || *text == '-') ++text;
    if (*text < '0' || *text > '9') return false;
    rotate_flag = static_cast<std::int16_t>(read_number(line + 7));
    return true;
}

void clear_puzzle_tables() {
    std::memset(row_clues, 0, sizeof row_clues);
    std::memset(col_clues, 0, sizeof col_clues);
    std::memset(board_cells, 0, sizeof board_cells);
    row_count = col_count = 0;
    row_clue_slots = col_clue_slots = 0;
}

int at_least_three(int value) {
    return value < 3 ? 3 : value;
}

bool too_large() {
    return row_count > max_rows || col_count > max_columns ||
           row_count + at_least_three(col_clue_slots) > 33 ||
           col_count + at_least_three(row_clue_slots) > 43;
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

void store_row(const char* text) {
    store_clue_line(text, row_clues, row_count, max_rows, &row_clue_slots);
    if (row_count < row_count_cap) ++row_count;
}

void store_column(const char* text) {
    store_clue_line(text, col_clues, col_count, max_columns, &col_clue_slots);
    if (col_count < col_count_cap) ++col_count;
}

void finish_puzzle(char* hint, const char* name) {
    clean_hint(hint, hint_limit);
    copy_text(hint_text, hint, hint_size);
    char answer_name[name_size];
    copy_text(answer_name, name, name_size);
    replace_extension(answer_name, answer_extension, name_size);
    read_answer(answer_name);
}

int refuse_too_large() {
    message_box(too_large_question, hit_any_key);
    clear_puzzle_tables();
    return 1;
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
bool store_column_numbers(const char* line, int width, int k) {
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
        col_clues[column * max_clues + k] = static_cast<std::uint8_t>(values[column]);
    return true;
}

// A grid row: its leading 0x81 cells skipped, the rest read as a row line.
void store_grid_row(const char* line) {
    int position = 0;
    while (byte_at(line, position) == 0x81) {
        if (line[position + 1] == '\0') {
            ++position;
            break;
        }
        position += 2;
    }
    store_row(line + position);
}

}  // namespace

void forget_text_line_state() {
    remembered_stream = nullptr;
    last_was_carriage_return = false;
}

int read_number(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool minus = false;
    if (*text == '+' || *text == '-') minus = *text++ == '-';
    // Unsigned arithmetic wraps instead of overflowing; the low bits, all that is kept of a clue,
    // stay exact.
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + unsigned(*text - '0');
    if (minus) value = 0u - value;
    return static_cast<int>(value);
}

int read_clue_line(const char* text, std::uint8_t* list) {
    int pieces = 0;
    int position = 0;
    while (pieces < max_clues) {
        while (text[position] != '\0' && is_delimiter(byte_at(text, position))) ++position;
        if (text[position] == '\0') break;
        list[pieces++] = static_cast<std::uint8_t>(read_number(text + position));
        while (text[position] != '\0' && !is_delimiter(byte_at(text, position))) ++position;
    }
    return pieces;
}

void clean_hint(char* text, int limit) {
    if (text[0] == '\n') text[0] = '\0';
    int start = 0;
    while (text[start] != '\0' && byte_at(text, start) < 0x20) ++start;
    int length = static_cast<int>(std::strlen(text + start));
    std::memmove(text, text + start, static_cast<std::size_t>(length) + 1);
    while (length > 0 && byte_at(text, length - 1) <= 0x20) --length;
    text[length] = '\0';
    if (length <= limit) return;

    // Keep the first sentence, up to and including its mark.
    const std::uint8_t wide_marks[2][2] = {{0x81, 0x42}, {0x81, 0x44}};
    for (const auto& mark : wide_marks) {
        int found = find_wide_char(text, mark[0], mark[1]);
        if (found >= 0) {
            text[found + 2] = '\0';
            if (found + 2 <= limit) return;
        }
    }
    const char* stop = std::strchr(text, '.');
    if (stop != nullptr) {
        text[stop - text + 1] = '\0';
        if (stop - text + 1 <= limit) return;
    }

    int counted = 0;
    int position = 0;
    while (text[position] != '\0' && counted < limit - 1) {
        int width = is_lead_byte(byte_at(text, position)) && text[position + 1] != '\0' ? 2 : 1;
        position += width;
        counted += width;
    }
    text[position] = '\0';
}

char* read_text_line(char* buffer, int size, dos_file* stream) {
    if (size < 1) return nullptr;
    if (stream != remembered_stream) {
        remembered_stream = stream;
        last_was_carriage_return = false;
    }
    int stored = 0;
    while (stored < size - 1) {
        int byte = dos_getc(stream);
        if (byte < 0) {
            buffer[stored] = '\0';
            return nullptr;
        }
        bool after_carriage_return = last_was_carriage_return;
        last_was_carriage_return = byte == '\r';
        if (byte == '\n' && after_carriage_return) continue;
        if (byte == '\n' || byte == '\r') break;
        buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    return buffer;
}

int read_puzzle(char* name) {
    upper_case_sjis(name);
    if (std::strstr(name, ".TXT") != nullptr) return read_grid_puzzle(name);

    dos_file* file = dos_open(name, "r");
    if (file == nullptr) {
        message_box(file_not_found, hit_any_key);
        return 1;
    }
    clear_puzzle_tables();
    hint_text[0] = '\0';
    rotate_flag = 0;
    char hint[line_size] = "";
    char line[line_size];

    enum class section { header, rows, gap, columns, rest };
    section now = section::header;
    while (now != section::rest && dos_gets(line, line_size, file) != nullptr) {
        switch (now) {
            case section::header:
                if (line[0] == '{' || line[0] == 'X')
                    now = section::rows;
                else if (!take_hint(line, hint))
                    take_rotate(line);
                break;
            case section::rows:
                if (line[0] == '}')
                    now = section::gap;
                else if (line[0] == 'Y')
                    now = section::columns;
                else if (!is_block_comment(line))
                    store_row(line);
                break;
            case section::gap:
                if (line[0] == '{') now = section::columns;
                break;
            case section::columns:
                if (line[0] == '}' || line[0] == 'E')
                    now = section::rest;
                else if (!is_block_comment(line))
                    store_column(line);
                break;
            case section::rest:
                break;
        }
    }
    dos_close(file);

    if (too_large()) return refuse_too_large();
    finish_puzzle(hint, name);
    return 0;
}

int read_grid_puzzle(char* name) {
    dos_file* file = dos_open(name, "rb");
    if (file == nullptr) {
        message_box(file_not_found, hit_any_key);
        return 1;
    }
    forget_text_line_state();
    rotate_flag = 0;
    char hint[line_size] = "";
    char line[line_size];

    int width = 0;
    int height = 0;
    bool have_size = false;
    while (!have_size && read_text_line(line, line_size, file) != nullptr) {
        if (parse_size_line(line, width, height)) {
            if (width < 3 || width > 40 || height < 3 || height > 30) break;
            have_size = true;
        } else if (!take_rotate(line)) {
            // "rotate=" without a number is no rotate line; it may still carry a hint.
            take_hint(line, hint);
        }
    }
    if (!have_size) {
        dos_close(file);
        message_box(format_error, hit_any_key);
        return 1;
    }
    clear_puzzle_tables();

    // Up to the grid: hint lines may stand here too.
    bool have_line = false;
    while (read_text_line(line, line_size, file) != nullptr) {
        if (line[0] == '\0' || (!take_hint(line, hint) && byte_at(line, 0) == 0x81 &&
                                (byte_at(line, 1) == 0xA0 || byte_at(line, 1) == 0xA1))) {
            have_line = true;
            break;
        }
    }
    // The grid: the first grid line and every following line that starts with 0x81.
    while (have_line) {
        store_grid_row(line);
        have_line = read_text_line(line, line_size, file) != nullptr;
        if (have_line && byte_at(line, 0) != 0x81) break;
    }
    col_count = static_cast<std::int16_t>(width);
    // Column numbers, one entry of every column per line.
    for (int k = 0; have_line && k < max_clues; ++k) {
        if (line[0] == '\0' || !is_column_number_line(line)) break;
        if (!store_column_numbers(line, width, k)) break;
        col_clue_slots = static_cast<std::int16_t>(k + 1);
        have_line = read_text_line(line, line_size, file) != nullptr;
    }
    dos_close(file);

    if (too_large()) return refuse_too_large();
    finish_puzzle(hint, name);
    return 0;
}

int load_puzzle(char* name) {
    int result = read_puzzle(name);
    if (row_count < 3) row_count = 3;
    if (col_count < 3) col_count = 3;
    if (row_clue_slots < 3) row_clue_slots = 3;
    if (col_clue_slots < 3) col_clue_slots = 3;
    compute_board_layout();
    return result;
}
