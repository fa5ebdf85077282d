#include "game/puzzle_writer.h"

#include <cstdint>
#include <cstring>

#include "display/message_box.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"

namespace {

// The counts are clamped to the storage so that a damaged model is never read past its tables.
int clamped(int value, int limit) {
    return value < 0 ? 0 : (value > limit ? limit : value);
}

// A clue list is written up to its first 0 and never past its 20th entry.
int list_length(const std::uint8_t* list) {
    int length = 0;
    while (length < max_clues && list[length] != 0) ++length;
    return length;
}

// "%d" entries joined by commas; the first is written even when the list is empty.
void write_block_line(dos_file* file, const std::uint8_t* list) {
    dos_printf(file, "%d", list[0]);
    int length = list_length(list);
    for (int i = 1; i < length; ++i) dos_printf(file, ",%d", list[i]);
    dos_puts("\n", file);
}

void write_hint_and_rotate(dos_file* file) {
    dos_printf(file, "hint:%.*s\n", hint_size - 1, hint_text);
    if (rotate_flag != 0) dos_puts("rotate=1\n", file);
}

// Reports a failed write once, then closes; the machine keeps the old file when the close fails.
void finish_file(dos_file* file) {
    bool failed = dos_error(file) != 0;
    if (failed) message_box(file_not_write, hit_any_key);
    if (dos_close(file) != 0 && !failed) message_box(file_not_write, hit_any_key);
}

dos_file* create_file(const char* name) {
    dos_file* file = dos_open(name, "w");
    if (file == nullptr) message_box(file_not_write, hit_any_key);
    return file;
}

}  // namespace

void write_puzzle(char* name) {
    upper_case_sjis(name);
    if (std::strstr(name, ".TXT") != nullptr) {
        write_grid_puzzle(name);
        return;
    }
    dos_file* file = create_file(name);
    if (file == nullptr) return;

    int rows = clamped(row_count, max_rows);
    int columns = clamped(col_count, max_columns);
    dos_puts(";TAVIK.EXE Ver.1.33\n", file);
    write_hint_and_rotate(file);
    dos_puts("{\n", file);
    for (int row = 0; row < rows; ++row) write_block_line(file, row_clues + row * max_clues);
    dos_puts("}\n{\n", file);
    for (int column = 0; column < columns; ++column)
        write_block_line(file, col_clues + column * max_clues);
    dos_puts("}\n", file);
    finish_file(file);
}

void write_grid_puzzle(char* name) {
    dos_file* file = create_file(name);
    if (file == nullptr) return;

    int rows = clamped(row_count, max_rows);
    int columns = clamped(col_count, max_columns);
    int column_lines = clamped(col_clue_slots, max_clues);
    write_hint_and_rotate(file);
    dos_printf(file, "[%d\x81\x7E%d]\n", col_count, row_count);

    // Every row an empty grid of white squares with its runs after it, split by 0xA5.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) dos_puts("\x81\xA0", file);
        const std::uint8_t* list = row_clues + row * max_clues;
        int length = list_length(list);
        for (int i = 0; i < length; ++i) {
            if (i > 0) dos_putc(0xA5, file);
            dos_printf(file, "%d", list[i]);
        }
        dos_puts("\n", file);
    }

    // Column runs top-aligned under the grid, one two-character field under each square.
    for (int k = 0; k < column_lines; ++k) {
        for (int column = 0; column < columns; ++column) {
            const std::uint8_t* list = col_clues + column * max_clues;
            if (k < list_length(list))
                dos_printf(file, "%2d", list[k]);
            else
                dos_puts("  ", file);
        }
        dos_puts("\n", file);
    }
    finish_file(file);
}
