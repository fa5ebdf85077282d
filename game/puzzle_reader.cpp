// SPDX-License-Identifier: MIT
#include "game/puzzle_reader.h"

#include <cstring>
#include <vector>

#include "display/board.h"
#include "display/message_box.h"
#include "game/answer_files.h"
#include "game/file_bytes.h"
#include "model/puzzle_model.h"

namespace {

// The grid-form line reader remembers a carriage return across calls, for this stream only.
const dos_file* remembered_stream = nullptr;
bool last_was_carriage_return = false;

void read_answer_of(const char* name) {
    char answer_name[name_size];
    answer_file_name(answer_name, name, name_size);
    read_answer(answer_name);
}

// The file's bytes through the given form's reader into the model, the refusal shown as the
// game shows it. A block-form file starts the model's puzzle afresh even when it is refused;
// a grid-form file only once its size line is read.
int read_form(char* name, bool grid_form) {
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(name, bytes)) {
        message_box(file_not_found, hit_any_key);
        return 1;
    }
    puzzle_value puzzle;
    puzzle_error error = grid_form ? read_grid_form(bytes, puzzle) : read_block_form(bytes, puzzle);
    rotate_flag = puzzle.rotate;
    if (!grid_form) hint_text[0] = '\0';
    if (error == puzzle_error::format_error) {
        message_box(puzzle_error_text(error), hit_any_key);
        return 1;
    }
    store_puzzle_in_model(puzzle);
    if (error != puzzle_error::none) {
        message_box(puzzle_error_text(error), hit_any_key);
        return 1;
    }
    copy_text(hint_text, puzzle.hint, hint_size);
    read_answer_of(name);
    return 0;
}

}  // namespace

void forget_text_line_state() {
    remembered_stream = nullptr;
    last_was_carriage_return = false;
}

char* read_text_line(char* buffer, int size, dos_file* stream) {
    if (size < 1) return nullptr;
    if (stream != remembered_stream) {
        remembered_stream = stream;
        last_was_carriage_return = false;
    }
    return take_grid_line(buffer, size, last_was_carriage_return,
                          [stream] { return dos_getc(stream); });
}

int read_puzzle(char* name) {
    upper_case_sjis(name);
    if (is_grid_form_name(name)) return read_grid_puzzle(name);
    return read_form(name, false);
}

int read_grid_puzzle(char* name) {
    forget_text_line_state();
    return read_form(name, true);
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
