// SPDX-License-Identifier: MIT
// Reads whatever bytes the fuzzer hands over as a .non file. What the reader accepts must
// write back and read again to the same puzzle, words and goal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "puzzle_tool/non_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    non_puzzle first;
    try {
        first = read_non("fuzz.non", text);
    } catch (const tool_error&) {
        return 0;  // refused, with a message naming the line
    }
    non_puzzle second;
    try {
        second = read_non("again.non", write_non(first));
    } catch (const tool_error&) {
        std::abort();  // what was written cannot be read back
    }
    bool same_goal = first.goal.has_value() == second.goal.has_value() &&
                     (!first.goal || first.goal->filled == second.goal->filled);
    if (!(first.puzzle == second.puzzle) || first.title != second.title || first.by != second.by ||
        first.copyright != second.copyright || first.license != second.license ||
        first.catalogue != second.catalogue || !same_goal)
        std::abort();
    return 0;
}
