// SPDX-License-Identifier: MIT
#include "formats/byte_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(byte_source, text_lines_read_as_a_dos_text_stream_reads_them) {
    const std::string text(
        "ab\r\nc\r\r\nd\x1A"
        "after\r\n",
        15);
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    byte_source source(bytes);
    // Three bytes of room: two bytes and the null; the line feed is kept, the carriage returns
    // are dropped, and 0x1A ends the file.
    char line[3];
    const char* expected[] = {"ab", "\n", "c\n", "d"};
    for (const char* want : expected) {
        ASSERT_NE(source.text_line(line, sizeof line), nullptr);
        EXPECT_STREQ(line, want);
    }
    EXPECT_EQ(source.text_line(line, sizeof line), nullptr);
    EXPECT_EQ(source.next_text(), -1);
}

}  // namespace
