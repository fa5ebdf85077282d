// SPDX-License-Identifier: MIT
#include "formats/config_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the characters without a terminating null, so the reader has to find the end from the
// size.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

// A filled-in starting point, so that a test can tell a setting that was left alone from one that
// was overwritten.
config_value some_settings() {
    config_value settings;
    std::strcpy(settings.puzzle_path, "OLD.PZQ");
    std::strcpy(settings.data_dir, "D:\\");
    settings.help_mode = 1;
    settings.number_side_x = 5;
    settings.number_side_y = 6;
    settings.picture_width = 3;
    settings.negative = 0;
    settings.sort_order = 2;
    return settings;
}

// A key counts only from the first column, so a leading blank makes the line unknown, as does a
// missing or non-numeric value. A number line without a readable second value is partial.
TEST(config_form, each_line_says_what_it_did) {
    const std::string long_name(76, 'N');  // with ".PZQ" one more than the buffer holds
    const std::string long_dir(60, 'D');
    struct case_ {
        const char* line;
        config_line outcome;
    } cases[] = {
        {"; file=A\n", config_line::comment},   {"*sort=3\n", config_line::comment},
        {"\n", config_line::comment},           {"file=\n", config_line::unknown},
        {"sort=x\n", config_line::unknown},     {" sort=3\n", config_line::unknown},
        {"colour=3\n", config_line::unknown},   {"number=7\n", config_line::partial},
        {"number=7;8\n", config_line::partial}, {"sort=3\n", config_line::setting},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case keep one line's effect out of the next.
        config_value settings = some_settings();
        EXPECT_EQ(read_config_line(c.line, settings), c.outcome) << c.line;
    }
    config_value settings = some_settings();
    EXPECT_EQ(read_config_line(("file=" + long_name).c_str(), settings), config_line::left_out);
    EXPECT_EQ(read_config_line(("data_path=" + long_dir).c_str(), settings), config_line::left_out);
    // A value too long for its buffer is left out whole, not cut short: the old path and directory
    // must still be there.
    EXPECT_STREQ(settings.puzzle_path, "OLD.PZQ");
    EXPECT_STREQ(settings.data_dir, "D:\\");
    // One character less just fits: 75 letters, 4 for ".PZQ" and the null make 80.
    EXPECT_EQ(read_config_line(("file=" + long_name.substr(1)).c_str(), settings),
              config_line::setting);
    EXPECT_EQ(std::string(settings.puzzle_path), long_name.substr(1) + ".PZQ");
}

// Covers values that are adjusted and not refused: the drive letter is raised to a capital, the
// directory ends at the blank, and a blank and a plus sign are accepted before the second number.
// The byte 0x1A ends the file, so the sort=3 behind it yields no outcome and sort stays 1.
TEST(config_form, values_are_taken_as_the_game_takes_them) {
    config_value settings = some_settings();
    std::string file =
        "version=9\r\nfile=pic\r\nhelp_mode=257\r\ndata_path=c:\\games\\x y\r\n"
        "number=-3, +4\r\npicture_width=9\r\nnegative=99999999999\r\nsort=1\x1Asort=3\n";
    using enum config_line;
    EXPECT_EQ(
        read_config_form(bytes_of(file), settings),
        (std::vector{unknown, setting, setting, setting, setting, setting, setting, setting}));
    EXPECT_STREQ(settings.puzzle_path, "pic.PZQ");
    EXPECT_EQ(settings.help_mode, 1);
    EXPECT_STREQ(settings.data_dir, "C:\\games\\x");
    EXPECT_EQ(settings.number_side_x, -3);
    EXPECT_EQ(settings.number_side_y, 4);
    EXPECT_EQ(settings.picture_width, 4);
    EXPECT_EQ(settings.negative, -1);  // INT_MAX, cut to 16 bits
    EXPECT_EQ(settings.sort_order, 1);

    // The width is held between 2 and 4: 9 became 4 above, and -5 becomes 2. Starting again from 3
    // shows that the line itself set the result.
    settings.picture_width = 3;
    read_config_line("picture_width=-5", settings);
    EXPECT_EQ(settings.picture_width, 2);
}

TEST(config_form, long_lines_go_on_as_the_next_line) {
    config_value settings = some_settings();
    // A read takes at most 99 characters, so the semicolons fill the first one and sort=3 starts
    // the next, where it counts as a setting and not as part of the comment. The last line needs
    // no line feed.
    std::string file = std::string(99, ';') + "sort=3\nnegative=1";
    using enum config_line;
    EXPECT_EQ(read_config_form(bytes_of(file), settings), (std::vector{comment, setting, setting}));
    EXPECT_EQ(settings.sort_order, 3);
    EXPECT_EQ(settings.negative, 1);
}

TEST(config_form, written_bytes_read_back_the_same) {
    config_value settings = some_settings();
    std::string bytes = write_config_form(settings);
    EXPECT_EQ(bytes,
              "version=1.33\r\nfile=OLD.PZQ\r\nhelp_mode=1\r\ndata_path=D:\\\r\nnumber=5,6\r\n"
              "picture_width=3\r\nnegative=0\r\nsort=2\r\n");
    // Begins without the sample settings, so the values compared below must have come from the
    // bytes. The version line is unknown to the reader and does no harm on the way back.
    config_value back;
    read_config_form(bytes_of(bytes), back);
    EXPECT_EQ(write_config_form(back), bytes);
    EXPECT_STREQ(back.puzzle_path, "OLD.PZQ");
    EXPECT_EQ(back.number_side_y, 6);
}

}  // namespace
