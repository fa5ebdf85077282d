// SPDX-License-Identifier: MIT
// The puzzle files of one directory with their solved marks, and the solved record.
#pragma once

#include <cstdint>

struct dir_entry {
    char mark;
    char name[13];
    std::uint32_t size;
    std::uint32_t stamp;  // DOS date high, DOS time low
};

inline constexpr int puzzle_list_capacity = 200;
extern dir_entry puzzle_list[puzzle_list_capacity];
extern std::int16_t puzzle_count;
extern char list_dir[60];

int scan_directory(dir_entry* table, const char* pattern, int capacity, int attribute);
int build_puzzle_list(int reuse);
int update_solved_record(const char* record_name, const char* puzzle_name, char mark);
void reset_puzzle_list();
