// SPDX-License-Identifier: MIT
// TAVIK.FIN with a puzzle list. The first byte gives the puzzle files of the directory, the
// second the puzzle whose mark is set or removed and how, the third the list's order and whether
// a read-only puzzle (which the list leaves out) is there; the rest is the record. Checked: the
// marks agree with a plain model of the record's lines (text mode, pieces of at most 79
// characters, exact names), and a rewrite writes the marked puzzles in list order, then the
// read-only puzzle's line when the old record had one, each line once and ended by CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/puzzle_list.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"
#include "tests/fuzz/fuzz_machine.h"

namespace {

// The record's lines as the list reads them.
std::vector<std::string> record_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (char c : bytes) {
        if (c == 0x1A) break;
        if (c == '\r') continue;
        pending = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
        } else {
            line += c;
            if (line.size() == 79) {
                lines.push_back(line);
                line.clear();
                pending = false;
            }
        }
    }
    if (pending) lines.push_back(line);
    return lines;
}

// A line as the list compares it with a name: up to a zero byte.
std::string compared(const std::string& line) {
    return line.substr(0, line.find('\0'));
}

long count_of(const std::vector<std::string>& lines, const std::string& name) {
    long count = 0;
    for (const std::string& line : lines) count += compared(line) == name;
    return count;
}

void check_marks(const std::vector<std::string>& lines) {
    for (int i = 0; i < puzzle_count; ++i)
        fuzz_check((puzzle_list[i].mark == '*') == (count_of(lines, puzzle_list[i].name) > 0),
                   "a puzzle is marked exactly when a record line names it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::string& drive = fuzz_drive();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(drive, ignored))
        std::filesystem::remove_all(entry.path(), ignored);

    int files = data[0] % 12;
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, i % 3 == 2 ? "T%02d.TXT" : "P%02d.PZQ", i);
        names.emplace_back(name);
        write_fuzz_file(name, data, 1);
    }
    if ((data[2] & 0x10) != 0) {
        write_fuzz_file("RO.PZQ", data, 1);
        std::filesystem::permissions(drive + "/RO.PZQ", std::filesystem::perms::owner_read);
    }
    std::string target = data[1] % 13 < files ? names[data[1] % 13] : "RO.PZQ";
    char mark = (data[1] & 0x80) != 0 ? '*' : ' ';
    std::string old_bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    write_fuzz_file("TAVIK.FIN", data + 3, size - 3);

    reset_puzzle_model();
    sort_order = static_cast<std::int16_t>(data[2] % 4);
    reset_puzzle_list();
    puzzle_count = static_cast<std::int16_t>(build_puzzle_list(0));
    fuzz_check(puzzle_count == files, "every puzzle file is listed, the read-only one not");
    std::vector<std::string> old_lines = record_lines(old_bytes);
    check_marks(old_lines);

    bool listed = false;
    for (int i = 0; i < puzzle_count; ++i) listed = listed || target == puzzle_list[i].name;
    fuzz_check(update_solved_record("TAVIK.FIN", target.c_str(), mark) == 0,
               "the record is written");
    std::string new_bytes = read_fuzz_file("TAVIK.FIN");
    std::vector<std::string> new_lines = record_lines(new_bytes);

    std::string expected;
    for (int i = 0; i < puzzle_count; ++i) {
        bool marked = listed && target == puzzle_list[i].name
                          ? mark == '*'
                          : count_of(old_lines, puzzle_list[i].name) > 0;
        if (marked) expected += std::string(puzzle_list[i].name) + "\r\n";
    }
    if ((data[2] & 0x10) != 0 && count_of(old_lines, "RO.PZQ") > 0) expected += "RO.PZQ\r\n";
    fuzz_check(new_bytes == expected, "the marks in list order, then the unlisted puzzle's line");
    check_marks(new_lines);
    for (std::size_t i = 0; i < new_bytes.size(); ++i) {
        if (new_bytes[i] == '\r')
            fuzz_check(i + 1 < new_bytes.size() && new_bytes[i + 1] == '\n', "CR only before LF");
        if (new_bytes[i] == '\n') fuzz_check(i > 0 && new_bytes[i - 1] == '\r', "LF after CR");
    }
    fuzz_check(new_bytes.empty() || new_bytes.back() == '\n', "the last line ends too");
    return 0;
}
