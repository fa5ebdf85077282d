// The file browser and the clue editor, driven through the real game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/puzzle_model.h"
#include "core/startup.h"
#include "tests/support/test_machine.h"

namespace {

const char cup_block_form[] =
    ";TAVIK.EXE Ver.1.33\r\nhint:a cup\r\n{\r\n1,1\r\n5\r\n3\r\n}\r\n{\r\n2\r\n2\r\n2\r\n2\r\n2\r\n}\r\n";

bool config_has(const test_machine& machine, const std::string& line) {
    return machine.read_file("TAVIK.ENV").find(line + "\r\n") != std::string::npos;
}

TEST(browser, a_file_chosen_in_the_file_box_is_loaded) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", cup_block_form);
    machine.write_file("CAT.PZQ", cup_block_form);
    machine.write_file("TAVIK.FIN", "CAT.PZQ\r\n");
    machine.push_keys({key_code("L"), key_code("Tab"), key_code("Enter"), key_code("Q")});
    run_game({"HOUSE.PZQ"});

    ASSERT_EQ(machine.front.screens.size(), 4u);
    const std::string& name_field = machine.front.screens[1];
    EXPECT_EQ(row_of(name_field, 1).substr(27, 12), "File to Open");
    EXPECT_EQ(row_of(name_field, 1).substr(40, 9), "HOUSE.PZQ");
    EXPECT_EQ(row_of(name_field, 3).substr(0, 19), "[Tab]:goto next box");
    // Sorted by name, the solved one marked.
    EXPECT_EQ(row_of(name_field, 5).substr(1, 8), "*CAT.PZQ");
    EXPECT_EQ(row_of(name_field, 5).substr(14, 10), " HOUSE.PZQ");
    EXPECT_EQ(row_of(name_field, 5).substr(68, 5), "[-A-]");
    // In the file box the highlighted name shows in the name field.
    EXPECT_EQ(row_of(machine.front.screens[2], 1).substr(40, 9), "CAT.PZQ  ");
    EXPECT_EQ(row_of(machine.front.screens[3], 3).substr(0, 12), "file:CAT.PZQ");
    EXPECT_TRUE(config_has(machine, "file=CAT.PZQ"));
}

TEST(browser, entering_a_directory_moves_the_puzzle_directory) {
    test_machine machine;
    machine.write_file("HOUSE.PZQ", cup_block_form);
    machine.write_file("SUB/FISH.PZQ", cup_block_form);
    // Directory box, enter SUB, back to the file box, choose its first file.
    machine.push_keys({key_code("L"), key_code("S-Tab"), key_code("Enter"), key_code("S-Tab"),
                       key_code("Enter"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    EXPECT_TRUE(config_has(machine, "file=FISH.PZQ"));
    EXPECT_TRUE(config_has(machine, "data_path=D:\\SUB"));
}

TEST(browser, leaving_without_a_choice_reloads_the_current_puzzle) {
    test_machine machine;
    machine.write_file("HOUSE.PZQ", cup_block_form);
    machine.write_file("HOUSE.PZA", "10000\r\n00000\r\n00000\r\n");
    machine.push_keys({key_code("Space"), key_code("L"), key_code("Esc"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    // The Space blanked the dot; Load saved that, and the reload brought it back.
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), "00000\r\n00000\r\n00000\r\n");
    EXPECT_TRUE(config_has(machine, "file=HOUSE.PZQ"));
}

void type_line(test_machine& machine, const std::string& text) {
    machine.type_text(text);
    machine.push_keys({key_code("Enter")});
}

TEST(editor, a_new_puzzle_is_typed_checked_and_saved_in_the_block_form) {
    test_machine machine;
    machine.write_file("HOUSE.PZQ", cup_block_form);
    machine.push_keys({key_code("E")});
    type_line(machine, "n");
    type_line(machine, "5");
    type_line(machine, "3");
    type_line(machine, "a cup");  // the hint
    // Rows: a refused entry first, then the right ones; then the five columns.
    machine.push_keys({key_code("Enter")});
    type_line(machine, "3 2");
    machine.push_keys({key_code("Enter")});  // "number error! Hit any key"
    for (const char* clues : {"1 1", "5", "3", "2", "2", "2", "2", "2"}) {
        machine.push_keys({key_code("Enter")});
        type_line(machine, clues);
    }
    machine.push_keys({key_code("Esc")});
    // The save browser starts on "_NEW_.PZQ"; name it CUP instead.
    for (int i = 0; i < 9; ++i) machine.push_keys({key_code("Backspace")});
    type_line(machine, "CUP");
    machine.push_keys({key_code("Q")});
    machine.front.record_screens = true;
    run_game({"HOUSE.PZQ"});

    EXPECT_EQ(machine.read_file("CUP.PZQ"), cup_block_form);
    EXPECT_TRUE(config_has(machine, "file=CUP.PZQ"));
    bool refused = false;
    for (const std::string& screen : machine.front.screens)
        refused = refused || row_of(screen, 10).substr(0, 25) == "number error! Hit any key";
    EXPECT_TRUE(refused);
}

TEST(editor, unequal_totals_ask_before_saving) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("CUP.PZQ", cup_block_form);
    // Current puzzle; row 0 becomes "1", so the rows total 9 and the columns 10.
    machine.push_keys({key_code("E")});
    type_line(machine, "c");
    machine.push_keys({key_code("1"), key_code("Enter"), key_code("Esc")});
    type_line(machine, "y");  // continue editing
    machine.push_keys({key_code("Esc")});
    type_line(machine, "n");                 // save anyway
    machine.push_keys({key_code("Enter")});  // keep the name CUP.PZQ
    machine.push_keys({key_code("y")});      // "Over write OK?"
    machine.push_keys({key_code("Q")});
    run_game({"CUP.PZQ"});

    int asked = 0;
    for (const std::string& screen : machine.front.screens)
        if (row_of(screen, 10).substr(0, 16) == "check sum error!" &&
            row_of(screen, 11).substr(0, 15) == "continue? (Y/N)")
            ++asked;
    EXPECT_GE(asked, 2);
    std::string expected = cup_block_form;
    expected.replace(expected.find("1,1\r\n"), 5, "1\r\n");
    EXPECT_EQ(machine.read_file("CUP.PZQ"), expected);
}

}  // namespace
