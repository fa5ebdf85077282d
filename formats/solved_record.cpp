// SPDX-License-Identifier: MIT
#include "formats/solved_record.h"

#include "formats/byte_source.h"
#include "formats/puzzle_forms.h"

namespace {

// Turns the solved record's bytes into lines, and lists of names back into bytes, all in memory.
constexpr std::size_t record_line_length = 79;

}  // namespace

std::vector<std::string> read_solved_record(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    byte_source source(bytes);
    for (;;) {
        std::string line;
        // Tells an empty line, which is kept, from the end of the bytes, which adds nothing.
        bool read = false;
        // A line of exactly 79 characters leaves its LF unread, so an empty line follows it.
        while (line.size() < record_line_length) {
            int byte = source.next_text();
            if (byte < 0) break;
            read = true;
            if (byte == '\n') break;
            line += static_cast<char>(byte);
        }
        if (!read) return lines;
        lines.push_back(line.substr(0, line.find('\0')));
    }
}

std::string write_solved_record(std::span<const std::string> marked,
                                std::span<const std::string> kept) {
    std::string text;
    for (auto names : {marked, kept})
        for (const std::string& name : names) text += name + "\n";
    return with_dos_line_ends(text);
}
