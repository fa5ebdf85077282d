// The whole game through its real start-up: scripted keys in, screens and files out.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/puzzle_model.h"
#include "core/startup.h"
#include "kanji/kanji.h"
#include "platform/host.h"
#include "tests/support/test_machine.h"

namespace {

// Plays sessions from the command line to the saved files. A test puts puzzle, answer or settings
// files into a test_machine, queues its keys, and calls run_game, which returns when Q ends the
// session or the keys run out; the recorded screens and the files left behind are then compared.
// Files, keys and the record_screens switch must therefore be in place before the run. One picture
// serves both sides of a check: push_solution turns it into keys and answer_of into the expected
// answer file.
const char house_puzzle[] =
    ";TAVIK.EXE Ver.1.33\r\nhint:a small house\r\n{\r\n1\r\n3\r\n5\r\n1,1\r\n3\r\n}\r\n"
    "{\r\n1\r\n4\r\n3,1\r\n4\r\n1\r\n}\r\n";
// The solution of house_puzzle, whose first block of clues describes the rows and whose second
// describes the columns. Row 3, ".#.#.", gives the clue 1,1, and column 2 gives 3,1 because its
// cell in row 3 is empty.
const char* const house_picture[] = {"..#..", ".###.", "#####", ".#.#.", ".###."};

// Builds the text of an answer file: one digit a cell and a CR LF after each row. The row ".###."
// becomes 02220, or 01110 when filled is '1'.
std::string answer_of(const char* const picture[], int rows, char filled = '2') {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (const char* c = picture[r]; *c != '\0'; ++c) text += *c == '#' ? filled : '0';
        text += "\r\n";
    }
    return text;
}

const std::string blank_house_answer = "00000\r\n00000\r\n00000\r\n00000\r\n00000\r\n";

// The arguments are taken by value because argv points into these very strings. The program name
// has to be inserted before the pointers are collected, since growing the vector later could move
// the strings. The closing null pointer is not counted in the number passed on, as for main.
int run_game(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tavik");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return run_tavik(static_cast<int>(arguments.size()), argv.data());
}

// Row r of a screen as recorded by the test front end.
std::string row_of(const std::string& screen, int row) { return screen.substr(row * 81, 80); }

// Searches the recorded screens in turn, so a test need not know at which key a box was up. With
// nothing recorded the answer is false, so a check that some text is absent needs record_screens.
bool any_screen_has(const test_front_end& front, int row, const std::string& text) {
    for (const std::string& screen : front.screens)
        if (row_of(screen, row).find(text) != std::string::npos) return true;
    return false;
}

// Keys that fill the picture's cells, starting with the cursor at row 0, column 0, and ending
// with the Space that fills the last cell.
void push_solution(test_machine& machine, const char* const picture[], int rows) {
    std::vector<std::uint16_t> keys;
    for (int r = 0; r < rows; ++r) {
        int columns = static_cast<int>(std::strlen(picture[r]));
        for (int c = 0; c < columns; ++c) {
            if (picture[r][c] == '#') keys.push_back(key_code("Space"));
            // No Right after the last column, so the cursor stays on the board. A width of 5 takes
            // four Rights here and four Lefts below, which bring it back to column 0 for the next
            // row.
            if (c + 1 < columns) keys.push_back(key_code("Right"));
        }
        for (int c = 1; c < columns; ++c) keys.push_back(key_code("Left"));
        if (r + 1 < rows) keys.push_back(key_code("Down"));
    }
    while (!keys.empty() && keys.back() != key_code("Space")) keys.pop_back();
    // The trailing moves are gone by now. For house_picture that is five keys, the Right after the
    // last Space and the four Lefts, so whatever a test queues next follows the solving Space
    // directly.
    for (std::uint16_t key : keys) machine.push_keys({key});
}

TEST(start_up, without_arguments_or_settings_falls_back_to_the_empty_puzzle) {
    test_machine machine;
    machine.front.record_screens = true;
    // First box, the browser left with Esc, the second box, then quit.
    machine.push_keys({key_code("Enter"), key_code("Esc"), key_code("Enter"), key_code("Q")});
    EXPECT_EQ(run_game({}), 0);

    // Four keys give four screens, each recorded as its key is asked for: box, browser, box, and
    // the board with the empty puzzle.
    ASSERT_EQ(machine.front.screens.size(), 4u);
    for (int box : {0, 2}) {
        const std::string& screen = machine.front.screens[box];
        EXPECT_EQ(row_of(screen, 12).substr(33, 14), "file not found");
        EXPECT_EQ(row_of(screen, 13).substr(34, 11), "Hit any key");
    }
    EXPECT_NE(row_of(machine.front.screens[1], 1).find("File to Open"), std::string::npos);
    EXPECT_EQ(row_of(machine.front.screens[3], 3).substr(0, 13), "file:NULL.PZQ");
    EXPECT_EQ(row_of(machine.front.screens[3], 5).substr(0, 8), "No hint.");

    EXPECT_EQ(machine.read_file("TAVIK.ENV"),
              "version=1.33\r\nfile=NULL.PZQ\r\nhelp_mode=0\r\ndata_path=D:\\\r\n"
              "number=0,1\r\npicture_width=2\r\nnegative=0\r\nsort=1\r\n");
    // Quitting writes an answer file for a real puzzle, but must leave none for the empty one.
    EXPECT_FALSE(machine.exists("NULL.PZA"));
}

TEST(start_up, font_switches_set_both_sizes_in_order) {
    struct switch_case {
        std::vector<std::string> arguments;
        int width, height;
    };
    // The letter may be in either case. With -x16 alone the height becomes 16 too, while a -Y14
    // given before -X16 is kept, for 16 by 14.
    const switch_case cases[] = {
        {{"-x16"}, 16, 16},
        {{"-Y14", "-X16"}, 16, 14},
        {{"-X12", "-y14"}, 12, 14},
    };
    for (const switch_case& c : cases) {
        test_machine machine;
        machine.write_file("HOUSE.PZQ", house_puzzle);
        // Without fonts the switches' values stay as given.
        std::filesystem::create_directory(machine.root + "/nofonts");
        machine_set_font_directory(machine.root + "/nofonts");
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("HOUSE");
        machine.push_keys({key_code("Q")});
        run_game(arguments);
        EXPECT_EQ(font_width, c.width) << c.arguments[0];
        EXPECT_EQ(font_height, c.height) << c.arguments[0];
        EXPECT_EQ(font_ready, 0);
    }
}

TEST(start_up, the_last_puzzle_name_counts_and_gets_an_extension_only_without_a_dot) {
    struct name_case {
        std::vector<std::string> arguments;
        const char* shown;
    };
    const name_case cases[] = {
        {{"OTHER", "house"}, "file:HOUSE.PZQ"},
        {{"CUP.TXT"}, "file:CUP.TXT"},
    };
    for (const name_case& c : cases) {
        test_machine machine;
        machine.front.record_screens = true;
        machine.write_file("HOUSE.PZQ", house_puzzle);
        // The literal is broken up because a hex escape takes every hex digit after it: \x7e
        // followed directly by 3 would be read as \x7e3.
        machine.write_file("CUP.TXT", "hint:a cup\r\n[5\x81\x7e" "3]\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0\x81\xa0" "1\xa5" "1\r\n"
                                      "\x81\xa0\x81\xa0\x81\xa0\x81\xa0\x81\xa0" "5\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0\x81\xa0" "3\r\n"
                                      " 2 2 2 2 2\r\n");
        // The command line must win over this name and replace it when the settings are saved.
        machine.write_file("TAVIK.ENV", "file=FUJI.PZQ\r\n");
        machine.push_keys({key_code("Q")});
        run_game(c.arguments);
        ASSERT_EQ(machine.front.screens.size(), 1u) << c.shown;
        EXPECT_EQ(row_of(machine.front.screens[0], 3).substr(0, std::strlen(c.shown)), c.shown);
        // Skips the five characters of "file:", so "file:HOUSE.PZQ" on the screen becomes
        // "file=HOUSE.PZQ" in the settings.
        std::string expected_line = std::string("file=") + (c.shown + 5) + "\r\n";
        EXPECT_NE(machine.read_file("TAVIK.ENV").find(expected_line), std::string::npos) << c.shown;
    }
}

TEST(start_up, help_switches_choose_the_panel) {
    struct help_case {
        std::vector<std::string> arguments;
        bool help_shown;
        const char* saved;
    };
    const help_case cases[] = {
        {{"-h"}, true, "help_mode=0"},   // F1 flips 1 to 0
        {{"?"}, true, "help_mode=0"},
        {{"-h0"}, false, "help_mode=1"},
        {{"-H2"}, true, "help_mode=3"},  // 2 and 3 both keep the help panel
    };
    for (const help_case& c : cases) {
        test_machine machine;
        machine.front.record_screens = true;
        machine.write_file("HOUSE.PZQ", house_puzzle);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("HOUSE.PZQ");
        machine.push_keys({key_code("F1"), key_code("Q")});
        run_game(arguments);
        // Screen 0 is recorded before F1 acts and so shows the panel the switch chose, while the
        // saved value is the one after F1.
        ASSERT_EQ(machine.front.screens.size(), 2u);
        const std::string first = row_of(machine.front.screens[0], 13);
        EXPECT_EQ(first.substr(2, 12) == "[ Commands ]", c.help_shown) << c.arguments[0];
        EXPECT_EQ(first.substr(6, 11) == "[ Picture ]", !c.help_shown) << c.arguments[0];
        if (std::string(c.saved) == "help_mode=3") {
            EXPECT_EQ(row_of(machine.front.screens[1], 13).substr(2, 12), "[ Commands ]");
        }
        EXPECT_NE(machine.read_file("TAVIK.ENV").find(std::string(c.saved) + "\r\n"),
                  std::string::npos)
            << c.arguments[0];
    }
}

TEST(play, solving_by_keys_congratulates_cleans_dots_and_records_the_puzzle) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    // Two dots on cells that stay empty, then the picture, then a key for "Hit any key".
    machine.push_keys({key_code("X"), key_code("Right"), key_code("."), key_code("Left")});
    // The Left just queued has brought the cursor back to column 0, where push_solution must
    // start.
    push_solution(machine, house_picture, 5);
    machine.push_keys({key_code("Enter"), key_code("Q")});
    EXPECT_EQ(run_game({"HOUSE"}), 0);

    // The last screen belongs to the Q, so the one before it is what stood there when Enter was
    // asked for.
    const std::string& announced = machine.front.screens[machine.front.screens.size() - 2];
    EXPECT_EQ(row_of(announced, 10).substr(0, 16), "Congratulations!");
    EXPECT_EQ(row_of(announced, 11).substr(0, 11), "Hit any key");
    EXPECT_GE(machine.front.bells, 1);
    EXPECT_EQ(machine.front.waited_microseconds, 2u * 10000u);  // one wait per erased dot
    EXPECT_EQ(machine.read_file("TAVIK.FIN"), "HOUSE.PZQ\r\n");
    // The dots were put at columns 0 and 1 of row 0, and this text has '0' there, so they must not
    // reach the file.
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), answer_of(house_picture, 5));
}

TEST(play, a_puzzle_loaded_complete_is_not_announced) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    machine.write_file("HOUSE.PZA", answer_of(house_picture, 5));
    // These moves change no cell. The board is already complete when the answer file is loaded, so
    // nothing may be announced or recorded.
    machine.push_keys({key_code("Right"), key_code("Down"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    EXPECT_FALSE(any_screen_has(machine.front, 10, "Congratulations!"));
    EXPECT_FALSE(machine.exists("TAVIK.FIN"));
}

TEST(play, returning_to_a_solved_save_point_is_announced) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    machine.write_file("HOUSE.PZ3", answer_of(house_picture, 5));
    // R asks for a number, 3 and Enter pick HOUSE.PZ3, the second Enter closes the
    // congratulations, and Q quits.
    machine.push_keys({key_code("R"), key_code("3"), key_code("Enter"), key_code("Enter"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    EXPECT_TRUE(any_screen_has(machine.front, 10, "input file No.:   3      "));
    EXPECT_TRUE(any_screen_has(machine.front, 10, "Congratulations!"));
    EXPECT_EQ(machine.read_file("TAVIK.FIN"), "HOUSE.PZQ\r\n");
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), answer_of(house_picture, 5));
}

TEST(play, saving_with_every_slot_used_still_takes_a_digit) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    for (char digit = '0'; digit <= '9'; ++digit)
        machine.write_file(std::string("HOUSE.PZ") + digit, blank_house_answer);
    machine.push_keys({key_code("Space"), key_code("S"), key_code("5"), key_code("Enter"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    EXPECT_TRUE(any_screen_has(machine.front, 10, "Save file No.:          "));
    std::string expected = blank_house_answer;
    // Index 0 is row 0, column 0, the cell under the cursor at the start, which the Space filled.
    expected[0] = '2';
    EXPECT_EQ(machine.read_file("HOUSE.PZ5"), expected);
    // A neighbouring slot keeps its old content, so the digit typed chose the file.
    EXPECT_EQ(machine.read_file("HOUSE.PZ4"), blank_house_answer);
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), expected);  // quitting still saves the board
}

TEST(play, all_clear_answered_y_then_esc_clears) {
    test_machine machine;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    // The board starts with marks, so the all-zero file expected at the end can come only from the
    // clearing.
    machine.write_file("HOUSE.PZA", answer_of(house_picture, 5, '1'));
    machine.push_keys({key_code("C"), key_code("y"), key_code("Esc"), key_code("Q")});
    run_game({"HOUSE.PZQ"});
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), blank_house_answer);
}

TEST(play, nega_posi_needs_the_picture_and_f1_twice_returns_to_the_same_panel) {
    test_machine machine;
    machine.front.record_screens = true;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    machine.push_keys({key_code("N"), key_code("F1"), key_code("F1"), key_code("Q")});
    run_game({"-h", "HOUSE.PZQ"});
    // Screens 0 to 3 were recorded as N, F1, F1 and Q were asked for. The effect of a key is
    // therefore seen by comparing its screen with the next one: 0 with 1 for N, 1 with 2 for the
    // first F1.
    ASSERT_EQ(machine.front.screens.size(), 4u);
    EXPECT_EQ(machine.front.screens[1], machine.front.screens[0]);  // N did nothing
    EXPECT_NE(machine.front.screens[2], machine.front.screens[1]);
    EXPECT_EQ(machine.front.screens[3], machine.front.screens[1]);
    EXPECT_NE(machine.read_file("TAVIK.ENV").find("negative=0\r\n"), std::string::npos);
}

TEST(play, an_ended_session_saves_the_board_as_quitting_does) {
    test_machine machine;
    machine.write_file("HOUSE.PZQ", house_puzzle);
    machine.push_keys({key_code("Space")});  // then the keys run out
    // Running out of keys must end the game in the ordinary way, with status 0 and both files
    // written.
    EXPECT_EQ(run_game({"HOUSE.PZQ"}), 0);
    std::string expected = blank_house_answer;
    expected[0] = '2';
    EXPECT_EQ(machine.read_file("HOUSE.PZA"), expected);
    EXPECT_NE(machine.read_file("TAVIK.ENV").find("file=HOUSE.PZQ\r\n"), std::string::npos);
}

}  // namespace
