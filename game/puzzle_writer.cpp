// SPDX-License-Identifier: MIT
#include "game/puzzle_writer.h"

#include <string>

#include "display/message_box.h"
#include "formats/puzzle_forms.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"

namespace {

// Writes the bytes as a new file of that name; reports a failed write once. The machine keeps
// the old file when the close fails.
void write_file(const char* name, const std::string& bytes) {
    dos_file* file = dos_open(name, "wb");
    if (file == nullptr) {
        message_box(file_not_write, hit_any_key);
        return;
    }
    dos_write(bytes.data(), bytes.size(), file);
    bool failed = dos_error(file) != 0;
    if (failed) message_box(file_not_write, hit_any_key);
    if (dos_close(file) != 0 && !failed) message_box(file_not_write, hit_any_key);
}

}  // namespace

void write_puzzle(char* name) {
    upper_case_sjis(name);
    if (is_grid_form_name(name)) {
        write_grid_puzzle(name);
        return;
    }
    write_file(name, write_block_form(puzzle_in_model()));
}

void write_grid_puzzle(char* name) {
    write_file(name, write_grid_form(puzzle_in_model()));
}
