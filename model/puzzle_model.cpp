// SPDX-License-Identifier: MIT
#include "model/puzzle_model.h"

#include <cstring>

// Holds the one copy of the program-wide puzzle, run state and settings, with the functions that
// reset, bound and exchange them. The start constants feed both the initialisers and
// reset_puzzle_model, so a reset and a fresh start give the same settings. A puzzle passes in and
// out as a puzzle_value, with its counts unchanged; rows_in_use and columns_in_use bound them on
// reading. The text helpers work in place on buffers whose size the caller passes.
std::uint8_t board_cells[max_rows * board_stride];
std::int16_t row_count;
std::int16_t col_count;
std::uint8_t row_clues[max_rows * max_clues];
std::uint8_t col_clues[max_columns * max_clues];
std::int16_t row_clue_slots;
std::int16_t col_clue_slots;
std::uint8_t row_solved[max_rows];
std::uint8_t col_solved[max_columns];
char hint_text[hint_size];
std::int16_t rotate_flag;
char puzzle_path[name_size];
char answer_path[name_size];

char start_dir[dir_size];
char data_dir[dir_size];
std::int16_t answer_dirty;
std::int16_t saved_video_mode;
std::int16_t font_force;
std::int16_t font_width;
std::int16_t font_height;

namespace {

// The settings before TAVIK.ENV is read, which a reset brings back.
constexpr std::int8_t start_help_mode = 0;
constexpr std::int16_t start_number_side_x = 0;
constexpr std::int16_t start_number_side_y = 1;
constexpr std::int16_t start_picture_width = 2;
constexpr std::int16_t start_negative = 0;
constexpr std::int16_t start_sort_order = 1;
// 0xC0 sets the top two bits of a row byte, which matches the width of 2.
constexpr std::uint8_t start_block_on[4] = {2, 2, 0xC0, 0xC0};
constexpr std::uint8_t start_block_off[4] = {2, 2, 0x00, 0x00};

}  // namespace

std::int8_t help_mode = start_help_mode;
std::int16_t number_side_x = start_number_side_x;
std::int16_t number_side_y = start_number_side_y;
std::int16_t picture_width = start_picture_width;
std::int16_t negative = start_negative;
std::int16_t sort_order = start_sort_order;

std::uint8_t picture_block_on[4] = {start_block_on[0], start_block_on[1], start_block_on[2],
                                    start_block_on[3]};
std::uint8_t picture_block_off[4] = {start_block_off[0], start_block_off[1], start_block_off[2],
                                     start_block_off[3]};

// A namespace-scope const is internal to its file by default; the extern declarations in the
// included header make these visible elsewhere.
const char answer_extension[] = ".PZA";
const char puzzle_extension[] = ".PZQ";
const char empty_puzzle_name[] = "NULL.PZQ";
const char config_file_name[] = "TAVIK.ENV";
const char open_title[] = "File to Open";
const char hit_any_key[] = "Hit any key";
const char file_not_found[] = "file not found";
const char file_not_write[] = "file not write";

// A variable added to the model needs a line here too, or its old value survives a reset.
void reset_puzzle_model() {
    std::memset(board_cells, 0, sizeof board_cells);
    row_count = col_count = 0;
    std::memset(row_clues, 0, sizeof row_clues);
    std::memset(col_clues, 0, sizeof col_clues);
    row_clue_slots = col_clue_slots = 0;
    std::memset(row_solved, 0, sizeof row_solved);
    std::memset(col_solved, 0, sizeof col_solved);
    // Ending the string at its first byte is enough; the old characters behind it stay in the
    // buffer.
    hint_text[0] = '\0';
    rotate_flag = 0;
    puzzle_path[0] = '\0';
    answer_path[0] = '\0';
    start_dir[0] = '\0';
    data_dir[0] = '\0';
    answer_dirty = 0;
    saved_video_mode = 0;
    font_force = font_width = font_height = 0;
    help_mode = start_help_mode;
    number_side_x = start_number_side_x;
    number_side_y = start_number_side_y;
    picture_width = start_picture_width;
    negative = start_negative;
    sort_order = start_sort_order;
    std::memcpy(picture_block_on, start_block_on, sizeof start_block_on);
    std::memcpy(picture_block_off, start_block_off, sizeof start_block_off);
}

// The limit itself is a possible result, so this suits counts, not indexes: with limit 32, 33
// gives 32 and -1 gives 0.
int bounded(int value, int limit) {
    if (value < 0) return 0;
    return value < limit ? value : limit;
}

int rows_in_use() {
    return bounded(row_count, max_rows);
}

int columns_in_use() {
    return bounded(col_count, max_columns);
}

// With size 5, "ABCDEFG" becomes "ABCD" and a terminator. A size of zero or less leaves
// destination untouched, so it isn't terminated either.
void copy_text(char* destination, const char* source, int size) {
    if (size <= 0) return;
    int i = 0;
    for (; i < size - 1 && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

void replace_extension(char* name, const char* extension, int size) {
    char* dot = std::strchr(name, '.');
    int keep = dot != nullptr ? static_cast<int>(dot - name) : static_cast<int>(std::strlen(name));
    int room = size - 1 - static_cast<int>(std::strlen(extension));
    // The extension takes priority over the name: "LONGNAME.TXT" with ".PZQ" and size 10 has room
    // for 5, giving "LONGN.PZQ".
    if (keep > room) keep = room < 0 ? 0 : room;
    name[keep] = '\0';
    copy_text(name + keep, extension, size - keep);
}

void add_puzzle_extension(char* name, int size) {
    // Checked first because replace_extension would swap an extension already there.
    if (std::strchr(name, '.') != nullptr) return;
    replace_extension(name, puzzle_extension, size);
}

// Bytes 0xA0 to 0xDF fall between the two ranges and count as single characters.
bool is_lead_byte(std::uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

void upper_case_sjis(char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        // Plain char may be signed, so the range tests need the unsigned value.
        auto byte = static_cast<std::uint8_t>(text[i]);
        // A second byte can equal a lower-case letter: 0x83 0x61 would become 0x83 0x41, another
        // character, if it weren't skipped.
        if (is_lead_byte(byte)) {
            // A lead byte with nothing after it ends the loop, since skipping on would step over
            // the terminator.
            if (text[i + 1] == '\0') break;
            ++i;
        } else if (byte >= 'a' && byte <= 'z') {
            text[i] = static_cast<char>(byte - 'a' + 'A');
        }
    }
}

puzzle_value puzzle_in_model() {
    puzzle_value puzzle;
    std::memcpy(puzzle.row_clues, row_clues, sizeof puzzle.row_clues);
    std::memcpy(puzzle.col_clues, col_clues, sizeof puzzle.col_clues);
    puzzle.row_count = row_count;
    puzzle.col_count = col_count;
    puzzle.row_clue_slots = row_clue_slots;
    puzzle.col_clue_slots = col_clue_slots;
    copy_text(puzzle.hint, hint_text, hint_size);
    puzzle.rotate = rotate_flag;
    return puzzle;
}

// The solved flags, paths and answer_dirty also keep their values.
void store_puzzle_in_model(const puzzle_value& puzzle) {
    std::memcpy(row_clues, puzzle.row_clues, sizeof row_clues);
    std::memcpy(col_clues, puzzle.col_clues, sizeof col_clues);
    std::memset(board_cells, 0, sizeof board_cells);
    row_count = puzzle.row_count;
    col_count = puzzle.col_count;
    row_clue_slots = puzzle.row_clue_slots;
    col_clue_slots = puzzle.col_clue_slots;
}
