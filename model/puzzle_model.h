// SPDX-License-Identifier: MIT
// The puzzle the game works on, the run state and the settings: program-wide variables that
// every part of the game reads and writes directly.
#pragma once

#include <cstdint>

inline constexpr int max_rows = 32;  // storage; puzzles use 3 to 30
inline constexpr int max_columns = 40;
inline constexpr int max_clues = 20;
inline constexpr int board_stride = 40;
inline constexpr int hint_size = 100;
inline constexpr int name_size = 80;
inline constexpr int dir_size = 60;

enum : std::uint8_t { cell_blank = 0, cell_dot = 1, cell_filled = 2 };

// The puzzle.
extern std::uint8_t board_cells[max_rows * board_stride];  // row x 40 + column
extern std::int16_t row_count;
extern std::int16_t col_count;
extern std::uint8_t row_clues[max_rows * max_clues];     // row x 20 + position, 0 ends a list
extern std::uint8_t col_clues[max_columns * max_clues];  // column x 20 + position
extern std::int16_t row_clue_slots;
extern std::int16_t col_clue_slots;
extern std::uint8_t row_solved[max_rows];
extern std::uint8_t col_solved[max_columns];
extern char hint_text[hint_size];
extern std::int16_t rotate_flag;
extern char puzzle_path[name_size];
extern char answer_path[name_size];

// Run state.
extern char start_dir[dir_size];
extern char data_dir[dir_size];
extern std::int16_t answer_dirty;
extern std::int16_t saved_video_mode;
extern std::int16_t font_force;
extern std::int16_t font_width;
extern std::int16_t font_height;

// Settings, kept in the configuration file.
extern std::int8_t help_mode;
extern std::int16_t number_side_x;
extern std::int16_t number_side_y;
extern std::int16_t picture_width;
extern std::int16_t negative;
extern std::int16_t sort_order;

// Picture cell bitmaps: width, height 2, two row bytes.
extern std::uint8_t picture_block_on[4];
extern std::uint8_t picture_block_off[4];

// The version the game's screens and files carry: the title, the start-up line, the stamp
// of a written puzzle and of the configuration file. (The program's own version, which
// --version prints, is the build's.)
#define TAVIK_GAME_VERSION "1.33"

// Shared literals.
extern const char answer_extension[];   // ".PZA"
extern const char puzzle_extension[];   // ".PZQ"
extern const char empty_puzzle_name[];  // "NULL.PZQ"
extern const char config_file_name[];   // "TAVIK.ENV"
extern const char open_title[];         // "File to Open"
extern const char hit_any_key[];        // "Hit any key"
extern const char file_not_found[];     // "file not found"
extern const char file_not_write[];     // "file not write"

// A value kept within 0 .. limit.
int bounded(int value, int limit);
// The puzzle's sizes as the storage allows, whatever a damaged count says.
int rows_in_use();
int columns_in_use();

// Puts every variable above back to its start value (zero, or the setting's default).
void reset_puzzle_model();

// A puzzle as its file gives it: the clue tables laid out as the model keeps them (row x 20 +
// position, 0 ends a list), the counts (a count may be one past the storage when the file has
// too many lines), the longest lists, the cleaned hint and the rotate setting.
struct puzzle_value {
    std::int16_t row_count = 0;
    std::int16_t col_count = 0;
    std::int16_t row_clue_slots = 0;
    std::int16_t col_clue_slots = 0;
    std::uint8_t row_clues[max_rows * max_clues] = {};
    std::uint8_t col_clues[max_columns * max_clues] = {};
    char hint[hint_size] = "";
    std::int16_t rotate = 0;
};

// The model's puzzle as a value; a value put into the model (sizes and clues, the board
// cleared; the hint and the rotate setting are left to the caller).
puzzle_value puzzle_in_model();
void store_puzzle_in_model(const puzzle_value& puzzle);

// Small string helpers over the model's fixed buffers; each writes at most size bytes,
// terminator included, and never past them.
void copy_text(char* destination, const char* source, int size);
// Replaces everything from the first "." of name with extension (appends it when there is no
// "."), keeping within size bytes.
void replace_extension(char* name, const char* extension, int size);
// Appends ".PZQ" when name contains no ".".
void add_puzzle_extension(char* name, int size);
// Upper case in place, two-byte Shift-JIS characters left whole.
void upper_case_sjis(char* text);
bool is_lead_byte(std::uint8_t byte);
