// SPDX-License-Identifier: MIT
// The directory browser called directly: boxes, cursor rules, scrolling, directories and drives.
#include "browser/browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/puzzle_list.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

struct highlight {
    int column;  // file box column 0 to 4, or -1
    int row;     // text row, or -1
    bool operator==(const highlight&) const = default;
};

// Most pixels of an inverted text cell are lit; a written or blank one has most of them dark.
bool mostly_lit(int x1, int y1, int x2, int y2) {
    int lit = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) lit += pixel(x, y) ? 1 : 0;
    return 2 * lit > (x2 - x1 + 1) * (y2 - y1 + 1);
}

highlight file_highlight() {
    for (int row = 5; row <= 23; ++row)
        for (int k = 0; k < 5; ++k)
            if (mostly_lit(104 * k + 8, 8 * row, 104 * k + 111, 8 * row + 7)) return {k, row};
    return {-1, -1};
}

int directory_highlight_row() {
    for (int row = 5; row <= 23; ++row)
        if (mostly_lit(544, 8 * row, 631, 8 * row + 7)) return row;
    return -1;
}

// Records, at every request for a key, the text on the screen and where the highlights stand.
class recording_front_end : public test_front_end {
  public:
    std::vector<std::string> texts;
    std::vector<highlight> file_marks;
    std::vector<int> directory_rows;

    std::optional<std::uint16_t> next_key() override {
        texts.push_back(machine_read_text_grid());
        file_marks.push_back(file_highlight());
        directory_rows.push_back(directory_highlight_row());
        return test_front_end::next_key();
    }
};

std::string current_dir() {
    char path[dir_size];
    dos_get_current_dir(path, dir_size);
    return path;
}

class browser_test : public ::testing::Test {
  protected:
    test_machine machine;
    recording_front_end front;

    void SetUp() override {
        install_front_end(&front);
        bios_set_video_mode(6);
    }

    void make_dir(const std::string& relative) { machine.write_file(relative + "/KEEP.DAT", ""); }
    void enter(const std::string& path) {
        ASSERT_EQ(dos_change_dir(path.c_str()), 0) << path;
        copy_text(data_dir, path.c_str(), dir_size);
    }

    // Runs the browser from the current directory with these keys; returns the caller's buffer.
    std::string browse(const std::string& name, std::initializer_list<const char*> keys) {
        for (const char* key : keys) front.keys.push_back(key_code(key));
        char buffer[name_size];
        copy_text(buffer, name.c_str(), name_size);
        try {
            browse_for_file(buffer, "File to Open");
        } catch (const shutdown_request&) {
            ADD_FAILURE() << "the browser asked for more keys than the script has";
        }
        return buffer;
    }

    std::string name_field(int request) const {
        return row_of(front.texts.at(request), 1).substr(40, 12);
    }
    std::string directory_column(int request, int row) const {
        return row_of(front.texts.at(request), row).substr(68, 12);
    }
};

TEST_F(browser_test, enter_in_the_name_field_returns_the_name_and_the_start_directory) {
    machine.write_file("HOUSE.PZQ", "");
    copy_text(data_dir, "C:\\", dir_size);
    EXPECT_EQ(browse("HOUSE.PZQ", {"Enter"}), "HOUSE.PZQ");
    EXPECT_STREQ(data_dir, "D:\\");
    EXPECT_EQ(name_field(0), "HOUSE.PZQ   ");
}

TEST_F(browser_test, tab_cycles_the_boxes_and_shift_tab_runs_the_other_way) {
    machine.write_file("APPLE.PZQ", "");
    enter("D:\\");
    // Name field, file box, directory box, name field; then back the other way, then cancel.
    EXPECT_EQ(browse("TYPED", {"Tab", "Tab", "Tab", "S-Tab", "S-Tab", "S-Tab", "Esc"}), "TYPED");
    ASSERT_EQ(front.texts.size(), 7u);
    const char* const expected[] = {"TYPED       ", "APPLE.PZQ   ", "            ", "TYPED       ",
                                    "            ", "APPLE.PZQ   ", "TYPED       "};
    for (int request = 0; request < 7; ++request)
        EXPECT_EQ(name_field(request), expected[request]) << request;
    // The directory highlight shows only while the directory box runs.
    EXPECT_EQ(front.directory_rows[2], 5);
    EXPECT_EQ(front.directory_rows[4], 5);
    EXPECT_EQ(front.directory_rows[1], -1);
    EXPECT_EQ(front.file_marks[1], (highlight{0, 5}));
    EXPECT_EQ(front.file_marks[5], (highlight{0, 5}));
    EXPECT_EQ(front.file_marks[3], (highlight{-1, -1}));
}

TEST_F(browser_test, file_box_cursor_wraps_between_lines_and_stops_at_missing_entries) {
    for (int i = 0; i < 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.PZQ", i);
        machine.write_file(name, "");
    }
    enter("D:\\");
    // Lines: F00-F04, F05-F09, F10-F11.
    struct step {
        const char* key;
        int entry;  // highlighted after the key
    };
    const step steps[] = {
        {"Right", 1}, {"Right", 2},  {"Right", 3},
        {"Right", 4}, {"Right", 5},  // last of a line: first of the next
        {"Left", 4},                 // first of a line: last of the previous
        {"Down", 9},  {"Down", 9},   // nothing below on the short last line
        {"Left", 8},  {"Left", 7},   {"Left", 6},
        {"Down", 11}, {"Right", 11},  // no entry after the last
        {"Up", 6},    {"Left", 5},   {"Up", 0},
        {"Left", 0},  {"Up", 0},  // nothing before the first
    };
    front.keys.push_back(key_code("Tab"));
    for (const step& s : steps) front.keys.push_back(key_code(s.key));
    EXPECT_EQ(browse("", {"Enter"}), "F00.PZQ");
    ASSERT_EQ(front.texts.size(), std::size(steps) + 2);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        int entry = steps[i].entry;
        char expected[16];
        std::snprintf(expected, sizeof expected, "F%02d.PZQ     ", entry);
        EXPECT_EQ(name_field(static_cast<int>(i) + 2), expected) << "after step " << i;
        EXPECT_EQ(front.file_marks[i + 2], (highlight{entry % 5, 5 + entry / 5}))
            << "after step " << i;
    }
}

TEST_F(browser_test, file_box_scrolls_past_nineteen_lines) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.PZQ", i);
        machine.write_file(name, "");
    }
    enter("D:\\");
    front.keys.push_back(key_code("Tab"));
    for (int i = 0; i < 20; ++i) front.keys.push_back(key_code("Down"));
    for (int i = 0; i < 19; ++i) front.keys.push_back(key_code("Up"));
    browse("", {"Esc"});
    ASSERT_EQ(front.texts.size(), 41u);

    // 19 lines in view, the twentieth not yet.
    const std::string& first = front.texts[0];
    EXPECT_EQ(row_of(first, 5).substr(1, 9), " P000.PZQ");
    EXPECT_EQ(row_of(first, 23).substr(1, 9), " P090.PZQ");
    EXPECT_EQ(row_of(first, 23).substr(53, 9), " P094.PZQ");
    EXPECT_EQ(first.find("P095"), std::string::npos);

    // The nineteenth Down scrolls the list up by one line.
    EXPECT_EQ(front.file_marks[19], (highlight{0, 23}));
    EXPECT_EQ(name_field(19), "P090.PZQ    ");
    const std::string& scrolled = front.texts[20];
    EXPECT_EQ(name_field(20), "P095.PZQ    ");
    EXPECT_EQ(front.file_marks[20], (highlight{0, 23}));
    EXPECT_EQ(row_of(scrolled, 5).substr(1, 9), " P005.PZQ");
    EXPECT_EQ(row_of(scrolled, 22).substr(1, 9), " P090.PZQ");
    EXPECT_EQ(row_of(scrolled, 23).substr(1, 9), " P095.PZQ");
    EXPECT_EQ(row_of(scrolled, 23).substr(53, 9), " P099.PZQ");
    EXPECT_EQ(scrolled.find("P000"), std::string::npos);
    // No line below the last one.
    EXPECT_EQ(name_field(21), "P095.PZQ    ");
    EXPECT_EQ(front.texts[21], scrolled);

    // Eighteen Ups reach row 5 on line 1; the next one scrolls line 0 back in.
    EXPECT_EQ(front.file_marks[39], (highlight{0, 5}));
    EXPECT_EQ(name_field(39), "P005.PZQ    ");
    const std::string& back = front.texts[40];
    EXPECT_EQ(name_field(40), "P000.PZQ    ");
    EXPECT_EQ(front.file_marks[40], (highlight{0, 5}));
    EXPECT_EQ(row_of(back, 5).substr(1, 9), " P000.PZQ");
    EXPECT_EQ(row_of(back, 6).substr(1, 9), " P005.PZQ");
    EXPECT_EQ(row_of(back, 23).substr(1, 9), " P090.PZQ");
}

TEST_F(browser_test, the_root_lists_subdirectories_then_drives_without_a_parent) {
    make_dir("SUB");
    make_dir("ZED");
    enter("D:\\");
    browse("", {"Esc"});
    const char* const expected[] = {"SUB", "ZED", "[-A-]", "[-B-]", "[-C-]", "[-D-]"};
    for (int i = 0; i < 6; ++i) {
        std::string shown = directory_column(0, 5 + i);
        EXPECT_EQ(shown.substr(0, shown.find(' ')), expected[i]);
    }
    EXPECT_EQ(row_of(front.texts[0], 3).substr(27, 12), "Directory   ");
    EXPECT_EQ(row_of(front.texts[0], 3).substr(40, 4), "D:\\ ");
}

TEST_F(browser_test, a_name_sorted_before_the_dot_keeps_the_dot_which_leads_up) {
    make_dir("PUZ/$SUB");
    make_dir("PUZ/OTHER");
    enter("D:\\PUZ");
    EXPECT_EQ(browse("", {"S-Tab", "Down", "Enter", "Tab", "Enter"}), "");
    const char* const expected[] = {"$SUB", ".", "..", "OTHER", "[-A-]"};
    for (int i = 0; i < 5; ++i) {
        std::string shown = directory_column(0, 5 + i);
        EXPECT_EQ(shown.substr(0, shown.find(' ')), expected[i]);
    }
    EXPECT_EQ(front.directory_rows[2], 6);
    EXPECT_STREQ(data_dir, "D:\\");
    EXPECT_EQ(current_dir(), "D:\\");
    EXPECT_EQ(directory_column(3, 5).substr(0, 4), "PUZ ");
}

TEST_F(browser_test, entering_directories_parents_and_drives) {
    make_dir("PUZ/INNER");
    struct flow {
        std::vector<const char*> keys;  // in the directory box, before Tab and Enter accept
        const char* directory;
    };
    // D:\PUZ lists "..", "INNER", then [-A-] to [-D-].
    const flow flows[] = {
        {{"Enter"}, "D:\\"},
        {{"Down", "Enter"}, "D:\\PUZ\\INNER"},
        {{"Down", "Enter", "Enter"}, "D:\\PUZ"},                         // into INNER and up again
        {{"Down", "Down", "Enter"}, "D:\\PUZ"},                          // A: has no disk
        {{"Down", "Down", "Down", "Down", "Down", "Enter"}, "D:\\PUZ"},  // its own drive
    };
    for (const flow& f : flows) {
        enter("D:\\PUZ");
        front.keys.push_back(key_code("S-Tab"));
        for (const char* key : f.keys) front.keys.push_back(key_code(key));
        browse("", {"Tab", "Enter"});
        EXPECT_STREQ(data_dir, f.directory);
        EXPECT_EQ(current_dir(), f.directory);
    }
}

TEST_F(browser_test, a_path_longer_than_59_characters_is_refused) {
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF";
    make_dir(deep + "/GGGGGGGG");
    const std::string path = "D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF";
    ASSERT_EQ(path.size(), 56u);
    enter(path);
    // "..", then GGGGGGGG, which would make 65 characters.
    browse("", {"S-Tab", "Down", "Enter", "Tab", "Enter"});
    EXPECT_EQ(std::string(data_dir), path);
    EXPECT_EQ(directory_column(2, 6).substr(0, 9), "GGGGGGGG ");
}

TEST_F(browser_test, cancel_returns_to_the_data_directory_but_keeps_the_list_last_shown) {
    make_dir("SUB");
    machine.write_file("SUB/FISH.PZQ", "");
    machine.write_file("HOUSE.PZQ", "");
    enter("D:\\");
    EXPECT_EQ(browse("HOUSE.PZQ", {"S-Tab", "Enter", "Esc"}), "HOUSE.PZQ");
    EXPECT_EQ(current_dir(), "D:\\");
    EXPECT_STREQ(data_dir, "D:\\");
    EXPECT_STREQ(list_dir, "D:\\SUB");
    ASSERT_EQ(puzzle_count, 1);
    EXPECT_STREQ(puzzle_list[0].name, "FISH.PZQ");
}

TEST_F(browser_test, directory_box_scrolls_past_nineteen_entries) {
    for (int i = 0; i < 25; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "D%02d", i);
        make_dir(name);
    }
    enter("D:\\");
    // 25 directories and 4 drives.
    front.keys.push_back(key_code("S-Tab"));
    for (int i = 0; i < 30; ++i) front.keys.push_back(key_code("Down"));
    for (int i = 0; i < 29; ++i) front.keys.push_back(key_code("Up"));
    browse("", {"Esc"});
    ASSERT_EQ(front.texts.size(), 61u);
    EXPECT_EQ(directory_column(0, 23).substr(0, 4), "D18 ");
    // After 18 Downs the highlight is on row 23; the next Down scrolls.
    EXPECT_EQ(front.directory_rows[19], 23);
    EXPECT_EQ(directory_column(19, 5).substr(0, 4), "D00 ");
    EXPECT_EQ(front.directory_rows[20], 23);
    EXPECT_EQ(directory_column(20, 5).substr(0, 4), "D01 ");
    EXPECT_EQ(directory_column(20, 23).substr(0, 4), "D19 ");
    // 28 Downs reach [-D-], the last record; further Downs change nothing.
    EXPECT_EQ(directory_column(29, 23).substr(0, 5), "[-D-]");
    EXPECT_EQ(front.texts[31], front.texts[29]);
    EXPECT_EQ(front.directory_rows[31], 23);
    // Back up: 18 Ups to row 5, then each Up scrolls one entry back in, down to D00.
    EXPECT_EQ(front.directory_rows[49], 5);
    EXPECT_EQ(directory_column(49, 5).substr(0, 4), "D10 ");
    EXPECT_EQ(directory_column(59, 5).substr(0, 4), "D00 ");
    EXPECT_EQ(directory_column(59, 23).substr(0, 4), "D18 ");
    EXPECT_EQ(front.texts[60], front.texts[59]);
}

TEST_F(browser_test, a_full_directory_scan_still_gets_its_drive_records) {
    for (int i = 0; i < 99; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PUZ/X%02d", i);
        make_dir(name);
    }
    enter("D:\\PUZ");
    // ".", ".." and 98 directories fill the 100 records; "." goes, four drives follow.
    front.keys.push_back(key_code("S-Tab"));
    for (int i = 0; i < 103; ++i) front.keys.push_back(key_code("Down"));
    browse("", {"Esc"});
    EXPECT_EQ(row_of(front.texts[0], 4).substr(0, 22), "file buffer over flow.");
    EXPECT_EQ(directory_column(0, 5).substr(0, 3), ".. ");
    EXPECT_EQ(directory_column(0, 6).substr(0, 4), "X00 ");
    EXPECT_EQ(front.directory_rows[103], 23);
    EXPECT_EQ(directory_column(103, 22).substr(0, 5), "[-C-]");
    EXPECT_EQ(directory_column(103, 23).substr(0, 5), "[-D-]");
    EXPECT_EQ(front.texts[104], front.texts[103]);
}

TEST_F(browser_test, go_to_path_makes_a_ready_path_current_and_reads_back_the_real_one) {
    make_dir("SUB");
    enter("D:\\");
    struct case_ {
        const char* path;
        const char* result;
    };
    const case_ cases[] = {
        {"d:\\sub", "D:\\SUB"},
        {"D:\\MISSING", "D:\\SUB"},  // stays where it was
        {"A:\\", "D:\\SUB"},         // no disk: no prompt, no change
        {"D:\\", "D:\\"},
    };
    for (const case_& c : cases) {
        char path[dir_size];
        copy_text(path, c.path, dir_size);
        int drives = 0;
        go_to_path(path, &drives);
        EXPECT_STREQ(path, c.result) << c.path;
        EXPECT_EQ(current_dir(), c.result) << c.path;
    }
    EXPECT_EQ(drive_ready('A'), 0);
    EXPECT_EQ(critical_error_flag, 1);
    EXPECT_EQ(drive_ready('D'), 1);
    EXPECT_EQ(critical_error_flag, 0);
}

}  // namespace
