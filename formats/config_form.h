// SPDX-License-Identifier: MIT
// TAVIK.ENV, the configuration file: a "key=value" line a setting.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/puzzle_model.h"

// The settings the file keeps, in the model's sizes.
struct config_value {
    char puzzle_path[name_size] = "";
    char data_dir[dir_size] = "";
    std::int8_t help_mode = 0;
    std::int16_t number_side_x = 0;
    std::int16_t number_side_y = 0;
    std::int16_t picture_width = 0;
    std::int16_t negative = 0;
    std::int16_t sort_order = 0;
};

// What a line of the file did to the settings.
enum class config_line : std::uint8_t {
    comment,   // starts with ';', '*' or is empty: read past
    setting,   // a key and its value, taken
    left_out,  // a file or directory name too long for its buffer, not taken
    partial,   // "number=" with the first number only: that one taken
    unknown,   // no key, or a key without its value: nothing taken
};

// One line of the file (a C string, at most 99 characters and its line end): the settings it
// names change in settings, the others stay.
config_line read_config_line(const char* line, config_value& settings);
// The file's bytes as they are on the disk, read as text (carriage returns dropped, 0x1A ends
// it) in lines of at most 99 characters, a longer line going on as the next; each line's
// outcome in order.
std::vector<config_line> read_config_form(std::span<const std::uint8_t> bytes,
                                          config_value& settings);
// The file's bytes: "version=" and the game's version, then the seven settings in the order
// the reader knows them, lines ended by CR LF.
std::string write_config_form(const config_value& settings);
