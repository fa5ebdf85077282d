// SPDX-License-Identifier: MIT
// Reads whatever bytes the fuzzer hands over with the formats' puzzle readers (both forms).
// What a reader accepts stays within the model's limits, and what the writer of the same form
// then writes reads back as the same puzzle.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "formats/puzzle_forms.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

int list_length(const std::uint8_t* list) {
    int length = 0;
    while (length < max_clues && list[length] != 0) ++length;
    return length;
}

// The same lists, each up to its first 0 (all the writers keep of it).
bool same_lists(const std::uint8_t* a, const std::uint8_t* b, int lines) {
    for (int line = 0; line < lines; ++line) {
        const std::uint8_t* first = a + line * max_clues;
        const std::uint8_t* second = b + line * max_clues;
        int length = list_length(first);
        if (length != list_length(second) || std::memcmp(first, second, length) != 0) return false;
    }
    return true;
}

// The grid form has room for two digits under a square and plays 3 to 30 rows.
bool grid_can_hold(const puzzle_value& puzzle) {
    if (puzzle.row_count < 3 || puzzle.row_count > 30) return false;
    for (std::uint8_t entry : puzzle.col_clues)
        if (entry >= 100) return false;
    return true;
}

void check_form(std::span<const std::uint8_t> bytes, bool grid_form) {
    puzzle_value puzzle;
    puzzle_error error = grid_form ? read_grid_form(bytes, puzzle) : read_block_form(bytes, puzzle);
    if (error != puzzle_error::none) return;
    fuzz_check(puzzle.row_count >= 0 && puzzle.row_count <= max_rows && puzzle.col_count >= 0 &&
                   puzzle.col_count <= max_columns && puzzle.row_clue_slots <= max_clues &&
                   puzzle.col_clue_slots <= max_clues &&
                   std::memchr(puzzle.hint, 0, hint_size) != nullptr,
               "an accepted puzzle stays within the model's limits");
    if (grid_form && !grid_can_hold(puzzle)) return;

    std::string written = grid_form ? write_grid_form(puzzle) : write_block_form(puzzle);
    std::span<const std::uint8_t> again(reinterpret_cast<const std::uint8_t*>(written.data()),
                                        written.size());
    puzzle_value back;
    puzzle_error reread = grid_form ? read_grid_form(again, back) : read_block_form(again, back);
    fuzz_check(reread == puzzle_error::none && back.row_count == puzzle.row_count &&
                   back.col_count == puzzle.col_count &&
                   same_lists(back.row_clues, puzzle.row_clues, puzzle.row_count) &&
                   same_lists(back.col_clues, puzzle.col_clues, puzzle.col_count) &&
                   (back.rotate != 0) == (puzzle.rotate != 0),
               "a written puzzle reads back as the same puzzle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    check_form(bytes, false);
    check_form(bytes, true);
    return 0;
}
