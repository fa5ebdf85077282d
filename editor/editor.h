// SPDX-License-Identifier: MIT
// The puzzle editor: a new, opened or the current puzzle, its clues typed line by line, the
// totals check, and the save.
#pragma once

#include <cstdint>

void edit_puzzle();
void reserve_clue_slots();
void highlight_line(int line);
std::uint16_t enter_line_clues(int line, int start_key);
std::uint16_t parse_line_clues(int line, const char* text, std::uint16_t key);
void save_edited_puzzle();
