// SPDX-License-Identifier: MIT
// TAVIK.ENV: whatever a file holds, the settings read from it, written, and read again from what
// was written are the same, and the written file has its eight lines in their order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/puzzle_model.h"
#include "settings/config.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

// The defaulted comparison takes in each field, so a setting added here and in current_settings
// joins the round-trip check by itself.
struct settings {
    std::string puzzle_path, data_dir;
    int help_mode, number_side_x, number_side_y, picture_width, negative, sort_order;
    bool operator==(const settings&) const = default;
};

settings current_settings() {
    return {puzzle_path,   data_dir,      help_mode, number_side_x,
            number_side_y, picture_width, negative,  sort_order};
}

// Called before both reads, so that a setting the file lacks has a known value and not one left by
// an earlier input or by the first read.
void start_values() {
    reset_puzzle_model();
    copy_text(data_dir, "D:\\", dir_size);
}

// at may equal the text's length, where compare sees an empty string and gives no match; a larger
// at would throw.
bool starts_with(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_fuzz_file("TAVIK.ENV", data, size);
    start_values();
    read_config("TAVIK.ENV");
    settings first = current_settings();
    fuzz_check(picture_width >= 2 && picture_width <= 4, "the picture is 2 to 4 pixels wide");
    fuzz_check(std::memchr(puzzle_path, 0, name_size) && std::memchr(data_dir, 0, dir_size),
               "names stay within their buffers");

    write_config("TAVIK.ENV");
    std::string written = read_fuzz_file("TAVIK.ENV");
    const char* keys[] = {"version=1.33\r\n", "file=",          "help_mode=", "data_path=",
                          "number=",          "picture_width=", "negative=",  "sort="};
    // at moves from line start to line start: each key must stand exactly there, then the search
    // for CR LF finds the next start, two bytes further on.
    std::size_t at = 0;
    for (const char* key : keys) {
        fuzz_check(starts_with(written, at, key), "the eight keys in their order");
        std::size_t end = written.find("\r\n", at);
        fuzz_check(end != std::string::npos, "every line ends with CR LF");
        at = end + 2;
    }
    fuzz_check(at == written.size(), "nothing after the eight lines");

    // Resetting first makes the second result depend on the written file, so a changed setting
    // that write_config lost would show up as its start value.
    start_values();
    read_config("TAVIK.ENV");
    fuzz_check(current_settings() == first, "written settings read back the same");
    return 0;
}
