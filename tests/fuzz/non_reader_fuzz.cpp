// SPDX-License-Identifier: MIT
// Reads whatever bytes the fuzzer hands over as a .non file. What the reader accepts must
// write back and read again to the same puzzle, words and goal; what it refuses names a line
// of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/non_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    non_puzzle first;
    non_refusal refusal;
    if (!read_non_form(text, first, refusal)) {
        long lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (refusal.error == non_error::none || refusal.line < 1 || refusal.line > lines ||
            refusal.words.empty())
            std::abort();  // a refusal says what and where
        return 0;
    }
    non_puzzle second;
    if (!read_non_form(write_non_form(first), second, refusal))
        std::abort();  // what was written cannot be read back
    bool same_goal = first.goal.has_value() == second.goal.has_value() &&
                     (!first.goal || first.goal->filled == second.goal->filled);
    if (!(first.puzzle == second.puzzle) || first.title != second.title || first.by != second.by ||
        first.copyright != second.copyright || first.license != second.license ||
        first.catalogue != second.catalogue || !same_goal)
        std::abort();
    return 0;
}
