// SPDX-License-Identifier: MIT
// Loads whatever bytes the fuzzer hands over as a puzzle file of one form (FUZZ_FILE_NAME).
// Every input must end in a puzzle or in one of the reader's messages, within the model's
// limits.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/puzzle_reader.h"
#include "model/puzzle_model.h"
#include "tests/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_fuzz_file(FUZZ_FILE_NAME, data, size);
    reset_puzzle_model();
    char name[name_size] = FUZZ_FILE_NAME;
    int result = load_puzzle(name);

    bool sane = (result == 0 || result == 1) && row_count >= 3 && row_count <= max_rows &&
                col_count >= 3 && col_count <= max_columns && row_clue_slots >= 3 &&
                row_clue_slots <= max_clues && col_clue_slots >= 3 && col_clue_slots <= max_clues &&
                std::memchr(hint_text, 0, hint_size) != nullptr && std::strlen(hint_text) <= 49 &&
                std::strcmp(name, FUZZ_FILE_NAME) == 0;
    fuzz_check(sane, "a loaded puzzle stays within the model's limits");
    for (std::uint8_t cell : board_cells)
        fuzz_check(cell <= cell_filled, "every cell is blank, dot or filled");
    return 0;
}
