// SPDX-License-Identifier: MIT
#include "formats/solved_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
    return read_solved_record(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A line holds at most 79 characters. The long line has 79 + 5 = 84, so its last 5 become a line
// of their own; exactly 79 fill the line before its LF is reached, which leaves an empty line. A
// NUL drops the rest of its line, and that case gives its length, 16, because the literal would
// otherwise end at the NUL.
TEST(solved_record, lines_as_the_list_reads_them) {
    const std::string long_line = std::string(79, 'A') + "B.PZQ";
    struct case_ {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"A.PZQ\r\nB.TXT\r\n", {"A.PZQ", "B.TXT"}},
        {"A.PZQ\nB.TXT", {"A.PZQ", "B.TXT"}},
        {"A.PZQ\r\n\r\n\n", {"A.PZQ", "", ""}},
        {"A.P\rZQ\n", {"A.PZQ"}},
        {"A.PZQ\n\x1A"
         "B.PZQ\n",
         {"A.PZQ"}},
        {std::string("A.PZQ\0junk\nB.PZQ", 16), {"A.PZQ", "B.PZQ"}},
        {long_line + "\n", {std::string(79, 'A'), "B.PZQ"}},
        {std::string(79, 'A') + "\n", {std::string(79, 'A'), ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

TEST(solved_record, marked_names_then_kept_lines_read_back) {
    // B stands before A to show that the given order is kept and not sorted.
    std::vector<std::string> marked = {"B.PZQ", "A.TXT"};
    std::vector<std::string> kept = {"HIDDEN.PZQ"};
    std::string bytes = write_solved_record(marked, kept);
    EXPECT_EQ(bytes, "B.PZQ\r\nA.TXT\r\nHIDDEN.PZQ\r\n");
    EXPECT_EQ(lines_of(bytes), (std::vector<std::string>{"B.PZQ", "A.TXT", "HIDDEN.PZQ"}));
    EXPECT_EQ(write_solved_record({}, {}), "");
}

}  // namespace
