// SPDX-License-Identifier: MIT
#include "settings/config.h"

#include <cstring>
#include <string>
#include <vector>

#include "formats/config_form.h"
#include "game/file_bytes.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"

namespace {

// The data_path text that start-up turned into a directory in full, and that directory; both
// empty when the file named a drive.
char given_data_path[dir_size];
char resolved_data_path[dir_size];

// The model's settings as the file's value, and back (whole buffers, so that a setting the
// file does not name is left exactly as it was).
config_value settings_in_model() {
    config_value settings;
    std::memcpy(settings.puzzle_path, puzzle_path, sizeof settings.puzzle_path);
    std::memcpy(settings.data_dir, data_dir, sizeof settings.data_dir);
    settings.help_mode = help_mode;
    settings.number_side_x = number_side_x;
    settings.number_side_y = number_side_y;
    settings.picture_width = picture_width;
    settings.negative = negative;
    settings.sort_order = sort_order;
    return settings;
}

void store_settings_in_model(const config_value& settings) {
    std::memcpy(puzzle_path, settings.puzzle_path, sizeof puzzle_path);
    std::memcpy(data_dir, settings.data_dir, sizeof data_dir);
    help_mode = settings.help_mode;
    number_side_x = settings.number_side_x;
    number_side_y = settings.number_side_y;
    picture_width = settings.picture_width;
    negative = settings.negative;
    sort_order = settings.sort_order;
}

}  // namespace

void keep_data_path_text(const char* given, const char* resolved) {
    copy_text(given_data_path, given, dir_size);
    copy_text(resolved_data_path, resolved, dir_size);
}

void read_config(const char* name) {
    keep_data_path_text("", "");
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(name, bytes)) return;
    config_value settings = settings_in_model();
    read_config_form(bytes, settings);
    store_settings_in_model(settings);
}

void write_config(const char* name) {
    dos_file* file = dos_open(name, "wb");
    if (file == nullptr) return;
    config_value settings = settings_in_model();
    if (given_data_path[0] != '\0' && std::strcmp(data_dir, resolved_data_path) == 0)
        copy_text(settings.data_dir, given_data_path, dir_size);
    std::string bytes = write_config_form(settings);
    dos_write(bytes.data(), bytes.size(), file);
    dos_close(file);
}
