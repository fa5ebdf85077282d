// SPDX-License-Identifier: MIT
#include "settings/config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "model/puzzle_model.h"
#include "tests/support/test_machine.h"

namespace {

// The default values here are what the tests expect when a file sets nothing. Keep the member
// order: current_settings fills the members by position.
struct settings {
    std::string file = "";
    int help = 0;
    std::string data = "D:\\";
    int side_x = 0;
    int side_y = 1;
    int width = 2;
    int inverted = 0;
    int sort = 1;
};

// The strings are copied out of the global buffers, so a snapshot taken here keeps its values
// after reset_puzzle_model.
settings current_settings() {
    return {puzzle_path,   help_mode,     data_dir, number_side_x,
            number_side_y, picture_width, negative, sort_order};
}

// EXPECT rather than ASSERT, so one run reports every setting that differs. The failures point at
// these lines, so a caller in a loop needs SCOPED_TRACE to tell which case it was.
void expect_settings(const settings& want) {
    settings got = current_settings();
    EXPECT_EQ(got.file, want.file);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.data, want.data);
    EXPECT_EQ(got.side_x, want.side_x);
    EXPECT_EQ(got.side_y, want.side_y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.inverted, want.inverted);
    EXPECT_EQ(got.sort, want.sort);
}

class config_test : public ::testing::Test {
  protected:
    test_machine machine;

    // As start-up does before reading the file.
    void SetUp() override { copy_text(data_dir, "D:\\", dir_size); }

    void read_text(const std::string& bytes) {
        machine.write_file("TAVIK.ENV", bytes);
        read_config("TAVIK.ENV");
    }
};

const std::string eighty_a(80, 'A');

TEST_F(config_test, lines_set_their_settings) {
    struct line_case {
        std::string text;
        settings want;
    };
    settings defaults;
    // Takes the defaults by copy and changes only what the row names, so a row also checks that
    // its line leaves the other settings alone.
    auto with = [&](auto change) {
        settings s = defaults;
        change(s);
        return s;
    };
    // The long names find the limits: a file name may have 79 characters once ".PZQ" is added, so
    // 75 + 4 passes while 79 + 4 is refused, and a directory may have 59, so "C:\" takes 56 more
    // but not 57. Keys must match exactly from the start of the line. In "number=1 ,0" the space
    // before the comma ends the reading, so the second side keeps its 1. help_mode=257 comes back
    // as 1, which is 257 - 256.
    const line_case cases[] = {
        {"picture_width=0\r\n", defaults},
        {"picture_width=-7\r\n", defaults},
        {"picture_width=3\r\n", with([](settings& s) { s.width = 3; })},
        {"picture_width=9\r\n", with([](settings& s) { s.width = 4; })},
        {"file=PIC\r\n", with([](settings& s) { s.file = "PIC.PZQ"; })},
        {"file=PIC.TXT\r\n", with([](settings& s) { s.file = "PIC.TXT"; })},
        {"file=  PIC more\r\n", with([](settings& s) { s.file = "PIC.PZQ"; })},
        {"file=" + std::string(79, 'F') + ".\r\n", defaults},
        {"file=" + std::string(79, 'F') + "\r\n", defaults},
        {"file=" + std::string(75, 'F') + "\r\n",
         with([](settings& s) { s.file = std::string(75, 'F') + ".PZQ"; })},
        {"file=" + std::string(77, 'F') + ".X\r\n",
         with([](settings& s) { s.file = std::string(77, 'F') + ".X"; })},
        {"file=\r\n", defaults},
        {" sort=2\r\n", defaults},
        {"sort =2\r\n", defaults},
        {"SORT=2\r\n", defaults},
        {"sort= 2\r\n", with([](settings& s) { s.sort = 2; })},
        {"sort=2\r\nsort=3\r\n", with([](settings& s) { s.sort = 3; })},
        {"sort=3", with([](settings& s) { s.sort = 3; })},
        {";sort=2\r\n*sort=2\r\n\r\n", defaults},
        {"number=1\r\n", with([](settings& s) { s.side_x = 1; })},
        {"number=1,0\r\n", with([](settings& s) { s.side_x = 1, s.side_y = 0; })},
        {"number= 1, 0\r\n", with([](settings& s) { s.side_x = 1, s.side_y = 0; })},
        {"number=1 ,0\r\n", with([](settings& s) { s.side_x = 1; })},
        {"help_mode=257\r\n", with([](settings& s) { s.help = 1; })},
        {"help_mode=-1\r\n", with([](settings& s) { s.help = -1; })},
        {"help_mode=x\r\n", defaults},
        {"negative=1\r\n", with([](settings& s) { s.inverted = 1; })},
        {"negative=abc\r\n", defaults},
        {"version=2.00\r\n", defaults},
        {"data_path=C:\\PUZ\r\n", with([](settings& s) { s.data = "C:\\PUZ"; })},
        {"data_path=c:\\puz\r\n", with([](settings& s) { s.data = "C:\\puz"; })},
        {"data_path=C:\\" + std::string(56, 'D') + "\r\n",
         with([](settings& s) { s.data = "C:\\" + std::string(56, 'D'); })},
        {"data_path=C:\\" + std::string(57, 'D') + "\r\n", defaults},
    };
    // The settings are globals and SetUp runs once per test, not once per row. Without the reset,
    // a value set by one row would show up in the next.
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.text);
        reset_puzzle_model();
        copy_text(data_dir, "D:\\", dir_size);
        read_text(c.text);
        expect_settings(c.want);
    }
}

TEST_F(config_test, missing_file_keeps_every_value) {
    // A value other than the default 1, so a read that fell back to the defaults would be noticed.
    sort_order = 3;
    read_config("TAVIK.ENV");
    settings want;
    want.sort = 3;
    expect_settings(want);
}

TEST_F(config_test, long_lines_are_read_in_pieces_of_99) {
    // The second piece of the first line begins with a key and counts as a line of its own.
    read_text(std::string(99, 'x') + "sort=2\r\n" + std::string(5000, 'y') + "\r\nnegative=1\r\n" +
              "file=" + std::string(300, 'Q') + "\r\n");
    // The file name stays empty: the first piece of its line holds "file=" and 94 Q's, over the
    // limit for a name, and the later pieces begin with no key.
    settings want;
    want.sort = 2;
    want.inverted = 1;
    expect_settings(want);
}

TEST_F(config_test, binary_garbage_is_survived_and_written_clean) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage;
    while (garbage.size() < 20000) {
        char byte = static_cast<char>(random() & 0xFF);
        if (byte != '\x1a') garbage += byte;  // Ctrl-Z would end the text file early
    }
    // Numbers too large for any setting, and a key hidden behind a zero byte.
    garbage += "\nsort=99999999999999999999\r\nnegative=-99999999999999\r\nnegative=0\r\n";
    // The length 9 counts the zero byte, "sort=3" and the line end. Without it the string would
    // end at the zero byte and nothing would be appended.
    garbage += std::string("\0sort=3\r\n", 9);
    // The last line for a key wins, so this closing sort=2 decides the value whatever the lines
    // before it left.
    read_text(garbage + "\r\nsort=2\r\n");
    EXPECT_EQ(sort_order, 2);
    copy_text(puzzle_path, "PIC.PZQ", name_size);
    write_config("TAVIK.ENV");
    EXPECT_EQ(machine.read_file("TAVIK.ENV"),
              "version=1.33\r\nfile=PIC.PZQ\r\nhelp_mode=0\r\ndata_path=D:\\\r\nnumber=0,1\r\n"
              "picture_width=2\r\nnegative=0\r\nsort=2\r\n");
}

TEST_F(config_test, written_file_has_the_eight_lines_in_order) {
    copy_text(puzzle_path, "PIC.PZQ", name_size);
    copy_text(data_dir, "C:\\PUZ", dir_size);
    write_config("TAVIK.ENV");
    EXPECT_EQ(machine.read_file("TAVIK.ENV"),
              "version=1.33\r\nfile=PIC.PZQ\r\nhelp_mode=0\r\ndata_path=C:\\PUZ\r\nnumber=0,1\r\n"
              "picture_width=2\r\nnegative=0\r\nsort=1\r\n");
}

// With no puzzle named, the file line is written with nothing after the "=". Reading such a line
// back changes nothing.
TEST_F(config_test, run_without_a_file_writes_the_defaults) {
    read_config("TAVIK.ENV");
    write_config("TAVIK.ENV");
    EXPECT_EQ(machine.read_file("TAVIK.ENV"),
              "version=1.33\r\nfile=\r\nhelp_mode=0\r\ndata_path=D:\\\r\nnumber=0,1\r\n"
              "picture_width=2\r\nnegative=0\r\nsort=1\r\n");
}

// Each setting gets a value other than its default, so a line lost in writing or reading shows up
// as the default coming back.
TEST_F(config_test, settings_survive_a_write_and_a_read) {
    copy_text(puzzle_path, "GRID.TXT", name_size);
    copy_text(data_dir, "D:\\PUZ\\SET", dir_size);
    help_mode = 1;
    number_side_x = 1;
    number_side_y = 0;
    picture_width = 4;
    negative = 1;
    sort_order = 0;
    write_config("TAVIK.ENV");
    // Must be taken before the reset, which puts the starting values back into the globals.
    settings written = current_settings();
    reset_puzzle_model();
    read_config("TAVIK.ENV");
    settings got = current_settings();
    EXPECT_EQ(got.file, written.file);
    EXPECT_EQ(got.data, written.data);
    EXPECT_EQ(got.help, 1);
    EXPECT_EQ(got.side_x, 1);
    EXPECT_EQ(got.side_y, 0);
    EXPECT_EQ(got.width, 4);
    EXPECT_EQ(got.inverted, 1);
    EXPECT_EQ(got.sort, 0);
}

// The real program in a directory of its own with a short name, so that its DOS form is known.
class config_program_test : public ::testing::Test {
  protected:
    std::string host_dir;
    std::string dos_dir;

    void SetUp() override {
        // create_directory returns false for a directory that already exists, so a name left by
        // another run is passed over and the next one tried. The number has six digits, so with
        // "tv" the name fills the eight characters of a DOS name: 42 gives tv100042, and its DOS
        // form is C:\TMP\TV100042.
        for (int attempt = 0; attempt < 1000 && host_dir.empty(); ++attempt) {
            std::string name = "tv" + std::to_string((std::rand() % 900000) + 100000);
            if (std::filesystem::create_directory("/tmp/" + name)) {
                host_dir = "/tmp/" + name;
                dos_dir = "C:\\TMP\\" + name;
                for (char& c : dos_dir)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        // A fatal failure in SetUp keeps the test body from running without a directory.
        ASSERT_FALSE(host_dir.empty());
    }
    void TearDown() override {
        // With an error code, a failed removal does not throw out of the clean-up.
        std::error_code ignored;
        std::filesystem::remove_all(host_dir, ignored);
    }

    void write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of
        // the statement, so the bytes are in the file before the program starts.
        std::ofstream(host_dir + "/" + name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as empty text, so a missing TAVIK.ENV fails the
    // comparison.
    std::string read(const std::string& name) const {
        std::ifstream in(host_dir + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // No puzzle to load: the two "file not found" boxes and the browser are closed, and the
    // script then ends, which quits the game in order.
    int run_to_the_empty_puzzle() const {
        write("keys.txt", "Enter Esc Enter\n");
        // The cd comes first because keys.txt is named relative to the directory, and the tests
        // look for TAVIK.ENV there. With "&&" a failed cd also gives a result other than 0.
        std::string command = "cd '" + host_dir +
                              "' && '" TAVIK_BINARY "' --headless --keys=keys.txt >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

TEST_F(config_program_test, run_without_a_file_writes_the_defaults) {
    ASSERT_EQ(run_to_the_empty_puzzle(), 0);
    EXPECT_EQ(read("TAVIK.ENV"),
              "version=1.33\r\nfile=NULL.PZQ\r\nhelp_mode=0\r\ndata_path=" + dos_dir +
                  "\r\nnumber=0,1\r\npicture_width=2\r\nnegative=0\r\nsort=1\r\n");
}

TEST_F(config_program_test, bad_file_is_read_and_replaced_by_the_clean_lines) {
    std::string bad = "; a comment\r\n";
    // The bytes run from 0 to 250 over and over. 0x1a, Ctrl-Z, is replaced because it would end
    // the text before the real settings below are reached.
    for (int i = 0; i < 3000; ++i) bad += static_cast<char>(i % 251 == 0x1a ? 'z' : i % 251);
    // number=1 changes only the first side, giving 1,1; the width 9 is cut to 4; "yes" is no
    // number and leaves 0. The last line has no line end and still counts.
    bad += "\r\n" + std::string(4000, '=') +
           "\r\nnegative=yes\r\nnumber=1\r\npicture_width=9\r\nsort=3";
    write("TAVIK.ENV", bad);
    ASSERT_EQ(run_to_the_empty_puzzle(), 0);
    EXPECT_EQ(read("TAVIK.ENV"),
              "version=1.33\r\nfile=NULL.PZQ\r\nhelp_mode=0\r\ndata_path=" + dos_dir +
                  "\r\nnumber=1,1\r\npicture_width=4\r\nnegative=0\r\nsort=3\r\n");
}

}  // namespace
