// The clue editor: its rules called directly, and its flows through the real game.
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/puzzle_model.h"
#include "core/startup.h"
#include "display/board.h"
#include "platform/front_end.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

// Tests the clue editor at two levels. The rules are called directly on a board whose size and
// number sides are set by hand, and their results, clue lists and pixels are checked. The flows
// queue all keys beforehand, run the game to its end, and then look at the screens recorded at the
// key requests, the files written and the board left in memory. A flow starts from this puzzle of
// 5 columns and 3 rows, whose row and column clues both add up to 10, and its last key is Q.
const char cup_block_form[] =
    ";TAVIK.EXE Ver.1.33\r\nhint:a "
    "cup\r\n{\r\n1,1\r\n5\r\n3\r\n}\r\n{\r\n2\r\n2\r\n2\r\n2\r\n2\r\n}\r\n";

// Records the text on the screen at every request for a key.
class recording_front_end : public test_front_end {
  public:
    // One screen for each key asked for, in order: texts[i] is what was visible when key i,
    // counted from 0, was about to be read.
    std::vector<std::string> texts;

    // The screen is taken before the key is handed out, so it shows the question and not yet the
    // effect of the answer.
    std::optional<std::uint16_t> next_key() override {
        texts.push_back(machine_read_text_grid());
        return test_front_end::next_key();
    }

    // Searches all recorded screens, so it tells that a text appeared at that place at some key
    // request, not when. Text that came and went between two requests is not found.
    bool shown(int row, const std::string& text, int column = 0) const {
        for (const std::string& screen : texts)
            if (row_of(screen, row).substr(static_cast<std::size_t>(column), text.size()) == text)
                return true;
        return false;
    }
};

// Holds a machine and a recording front end, with helpers to queue keys. Queue everything before
// run_game, since the game takes its keys from that list.
class editor_test : public ::testing::Test {
  protected:
    // Held by pointer so that fresh_game can replace it in the middle of a test.
    std::unique_ptr<test_machine> machine = std::make_unique<test_machine>();
    recording_front_end front;

    void SetUp() override { install_front_end(&front); }
    // Each case of a table runs on a machine of its own, so a case gone wrong ends alone.
    void fresh_game() {
        // The old machine is destroyed before the new one is built. Assigning the new one directly
        // would have both alive for a moment.
        machine.reset();
        machine = std::make_unique<test_machine>();
        // Assigning a new object drops the keys left over and the screens recorded by the case
        // before; the object's address stays the same.
        front = recording_front_end();
        install_front_end(&front);
    }

    void keys(std::initializer_list<const char*> names) {
        for (const char* name : names) front.keys.push_back(key_code(name));
    }
    // Queues one key for each character and then Enter, so "41" makes three keys.
    void type_line(const std::string& text) {
        for (char c : text) front.keys.push_back(key_code(std::string(1, c)));
        keys({"Enter"});
    }
    // The line end is part of the search, so a setting whose value goes on after the given text
    // does not match. The start of the line is not checked.
    bool config_has(const std::string& line) const {
        return machine->read_file("TAVIK.ENV").find(line + "\r\n") != std::string::npos;
    }
};

// ---------------------------------------------------------------------------------------------
// The rules, called directly on a model set up by hand.

class editor_rules : public editor_test {
  protected:
    // The base class installs the front end first; the screen is then put in graphics mode,
    // because these tests do not go through run_game.
    void SetUp() override {
        editor_test::SetUp();
        bios_set_video_mode(6);
    }
    // Sets up an empty board of the given size. Slot counts are worked out anew here, so a test
    // that wants other counts must set them after this call, and the number sides before it, for
    // the layout to be computed with them.
    void set_size(int columns, int rows) {
        col_count = static_cast<std::int16_t>(columns);
        row_count = static_cast<std::int16_t>(rows);
        reserve_clue_slots();
        compute_board_layout();
    }
    // A clue list ends at its first 0, or after max_clues entries when it is full.
    static std::vector<int> list_of(const std::uint8_t* list) {
        std::vector<int> values;
        for (int i = 0; i < max_clues && list[i] != 0; ++i) values.push_back(list[i]);
        return values;
    }
};

TEST_F(editor_rules, clue_slots_are_reserved_for_the_most_runs_that_fit_the_screen) {
    struct case_ {
        int columns, rows, row_slots, col_slots;
    };
    // A line of n cells has at most (n + 1) / 2 runs: 9 columns give 5 row slots and 4 rows give 2
    // column slots. The larger boards get less, as with 35 columns, where 18 runs would be
    // possible but only 8 slots fit beside the board.
    const case_ cases[] = {{40, 30, 3, 3}, {10, 10, 5, 5},  {3, 3, 2, 2},
                           {35, 30, 8, 3}, {20, 10, 10, 5}, {9, 4, 5, 2}};
    for (const case_& c : cases) {
        col_count = static_cast<std::int16_t>(c.columns);
        row_count = static_cast<std::int16_t>(c.rows);
        // Starting from a count that no case expects shows that both values are really set.
        row_clue_slots = col_clue_slots = 19;
        reserve_clue_slots();
        EXPECT_EQ(row_clue_slots, c.row_slots) << c.columns << " x " << c.rows;
        EXPECT_EQ(col_clue_slots, c.col_slots) << c.columns << " x " << c.rows;
    }
}

TEST_F(editor_rules, typed_numbers_are_checked_against_the_line_and_the_screen) {
    // parse_line_clues hands back the key code it was given when the entry is accepted, so any
    // other result here is a refusal: 1 for a wrong number, 2 for too many in a row, 3 for too
    // many in a column.
    const std::uint16_t enter = 0x1C0D;
    struct case_ {
        int columns, rows;
        bool column;  // the first column, else the first row
        const char* text;
        std::uint16_t result;
        std::vector<int> stored;  // when accepted
    };
    const std::string twenty_zeros = "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    // Leaves out the first "0 ", which makes nineteen numbers, the most that are accepted here.
    const std::string nineteen_zeros = twenty_zeros.substr(2);
    // Numbers need their sum plus one gap between neighbours: "3 1" takes 3 + 1 + 1 = 5 cells and
    // fits, "3 2" takes 6 and does not. "1 1 1 1" would fit 40 cells, but the screen has room for
    // three numbers only. Zeros are accepted and not stored. Strings are split after an escape
    // such as \xA4 because a digit following it would be read as part of the escape.
    const case_ cases[] = {
        {5, 3, false, "3 1", enter, {3, 1}},
        {5, 3, false, "3 2", 1, {}},  // six cells
        {5, 3, false, "0", enter, {}},
        {5, 3, false, "5", enter, {5}},
        {5, 3, false, "6", 1, {}},
        {5, 3, false, "42", 1, {}},
        {5, 3, false, "-1", 1, {}},
        {5, 3, false, "3,1", enter, {3, 1}},
        {5, 3, false, "3.1", enter, {3, 1}},
        {5, 3, false, "3\t1", enter, {3, 1}},
        {5,
         3,
         false,
         "3\xA4"
         "1",
         enter,
         {3, 1}},
        {5,
         3,
         false,
         "3\xA5"
         "1",
         enter,
         {3, 1}},
        {5, 3, false, " ,3 ,, 1. ", enter, {3, 1}},
        {5, 3, false, "1 1 1", enter, {1, 1, 1}},
        {40, 30, false, "1 1 1", enter, {1, 1, 1}},
        {40, 30, false, "1 1 1 1", 2, {}},
        {40, 30, true, "1 1 1", enter, {1, 1, 1}},
        {40, 30, true, "1 1 1 1", 3, {}},
        {20, 3, false, nineteen_zeros.c_str(), enter, {}},
        {20, 3, false, twenty_zeros.c_str(), 2, {}},
        {5, 3, true, "2", enter, {2}},
        {5, 3, true, "4", 1, {}},
    };
    for (const case_& c : cases) {
        set_size(c.columns, c.rows);
        // Old values other than 0 make sure that the parser itself ends the list; a missing end
        // mark would show as extra sevens.
        std::memset(row_clues, 7, sizeof row_clues);
        std::memset(col_clues, 7, sizeof col_clues);
        // Lines are numbered through: rows from 0 and columns from row_count on, so row_count is
        // the first column.
        int line = c.column ? row_count : 0;
        std::uint8_t* list = c.column ? col_clues : row_clues;
        EXPECT_EQ(parse_line_clues(line, c.text, enter), c.result)
            << c.columns << " x " << c.rows << " " << c.text;
        // After a refusal only the result is checked here, not what is left in the list.
        if (c.result == enter) {
            EXPECT_EQ(list_of(list), c.stored) << c.text;
        }
    }
}

TEST_F(editor_rules, more_numbers_than_reserved_raise_the_slot_count) {
    set_size(10, 10);
    // Puts the count below the five that set_size reserved, so that three numbers no longer fit
    // into it.
    row_clue_slots = 2;
    EXPECT_EQ(parse_line_clues(0, "1 1 1", 0x1C0D), 0x1C0D);
    EXPECT_EQ(row_clue_slots, 3);
    // A shorter entry does not lower the count again, as other rows may still need the slots.
    EXPECT_EQ(parse_line_clues(0, "1", 0x1C0D), 0x1C0D);
    EXPECT_EQ(row_clue_slots, 3);
}

// A rectangle of pixels with both corners included.
struct area {
    int x1, y1, x2, y2;
};

// Every pixel inside lit and none outside.
void expect_only_lit(const area& a) {
    // Two counts tell a highlight that is too small from one that is too large.
    int outside = 0, inside_dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inside = x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
            if (inside && !pixel(x, y)) ++inside_dark;
            if (!inside && pixel(x, y)) ++outside;
        }
    EXPECT_EQ(inside_dark, 0);
    EXPECT_EQ(outside, 0);
}

// Goes over bytes instead of pixels, so it also finds something written to the parts of video
// memory that are not displayed.
void expect_dark_screen() {
    int lit = 0;
    for (int i = 0; i < video_memory_size; ++i) lit += video_memory[i] != 0 ? 1 : 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(editor_rules, the_line_highlight_covers_the_clue_area_of_its_side) {
    const int r = 2, c = 1;
    for (int side = 0; side < 2; ++side) {
        // The sides are set before set_size, so that the layout is computed for them. From the
        // areas below, 0 puts the numbers left of and above the board, 1 right of and below it.
        number_side_x = number_side_y = static_cast<std::int16_t>(side);
        set_size(5, 5);
        row_clue_slots = 2;  // below 3: the highlight is three slots wide all the same
        col_clue_slots = 4;
        // Read only after set_size, because the board moves with the number sides.
        const int bl = board_left, br = board_right, bt = board_top, bb = board_bottom;
        // A slot is 10 pixels wide in a row and 6 high in a column. The row area is therefore 3 *
        // 10 + 1 = 31 pixels wide in spite of the two slots, and the column area 4 * 6 + 1 = 25
        // high.
        const area row_area = side == 0 ? area{bl - 31, bt + 6 * r - 1, bl - 1, bt + 6 * r + 5}
                                        : area{br + 1, bt + 6 * r - 1, br + 31, bt + 6 * r + 5};
        const area column_area = side == 0 ? area{bl + 10 * c, bt - 26, bl + 10 * c + 10, bt - 2}
                                           : area{bl + 10 * c, bb, bl + 10 * c + 10, bb + 24};
        SCOPED_TRACE(side);
        fill_screen(false);
        highlight_line(r);
        expect_only_lit(row_area);
        // The same call takes the highlight away again: it inverts its area, so calls must come in
        // pairs to leave the screen as it was.
        highlight_line(r);
        expect_dark_screen();
        highlight_line(row_count + c);
        expect_only_lit(column_area);
        highlight_line(row_count + c);
        expect_dark_screen();
    }
}

// A 40 x 30 board takes 400 x 180 pixels. That leaves 240 beside it and 20 above and below, while
// 30 row slots would need 300 and 19 column slots 114, so both highlights have to be cut.
TEST_F(editor_rules, highlights_of_overgrown_slot_counts_stay_on_the_screen) {
    for (int side = 0; side < 2; ++side) {
        number_side_x = number_side_y = static_cast<std::int16_t>(side);
        set_size(40, 30);
        row_clue_slots = 30;  // beyond the left or the right edge
        col_clue_slots = 19;  // beyond the top or the bottom
        SCOPED_TRACE(side);
        fill_screen(false);
        highlight_line(29);
        highlight_line(row_count + 39);
        // The highlight must reach the very edge of the screen: it is cut there, not left out. The
        // point lies within the band of row 29.
        EXPECT_TRUE(pixel(side == 0 ? 0 : 639, board_top + 6 * 29 + 2));
        // The cut has to be the same on both calls, or remains of the highlight would stay behind.
        highlight_line(29);
        highlight_line(row_count + 39);
        expect_dark_screen();
    }
}

// Goes through rows and columns on both number sides. A 9 fits no line of five cells, so every
// entry is refused, and the area where the line's numbers stand must be cleared without touching
// its surroundings.
TEST_F(editor_rules, a_refused_entry_empties_the_line_and_clears_its_number_area) {
    const int r = 1, c = 3;
    for (int side = 0; side < 2; ++side) {
        number_side_x = number_side_y = static_cast<std::int16_t>(side);
        set_size(5, 5);
        const int bl = board_left, br = board_right, bt = board_top, bb = board_bottom;
        const int rs = row_clue_slots, cs = col_clue_slots;
        // The width follows the reserved slots, 10 pixels for each, and not the numbers that
        // happen to be in the line.
        const area row_area = side == 0
                                  ? area{bl - 10 * rs - 1, bt + 6 * r, bl - 1, bt + 6 * r + 5}
                                  : area{br + 1, bt + 6 * r, br + 10 * rs + 2, bt + 6 * r + 5};
        const area column_area =
            side == 0 ? area{bl + 10 * c + 1, bt - 6 * cs - 2, bl + 10 * c + 10, bt - 2}
                      : area{bl + 10 * c + 1, bb, bl + 10 * c + 10, bb + 6 * cs};
        for (bool column : {false, true}) {
            SCOPED_TRACE(testing::Message() << "side " << side << (column ? " column" : " row"));
            const area& a = column ? column_area : row_area;
            int line = column ? row_count + c : r;
            std::uint8_t* list = column ? &col_clues[c * max_clues] : &row_clues[r * max_clues];
            // Gives the line clues that the refused entry has to remove.
            list[0] = 1;
            list[1] = 1;
            // On a lit screen the cleared area stands out, and anything cleared too far shows in
            // the border.
            fill_screen(true);
            front.keys.clear();
            type_line("9");
            keys({"Space"});  // " Hit any key"
            // 0x1C is the scan code of Enter, which opens an empty input. The result 1 is the
            // refusal passed on from the check of the numbers.
            EXPECT_EQ(enter_line_clues(line, 0x1C), 1);
            EXPECT_EQ(list[0], 0);
            // Dark inside, the lit screen kept around it.
            int inside_lit = 0, border_dark = 0;
            // Looks one pixel beyond the area on all sides, which is enough to notice an edge that
            // is off by one.
            for (int y = a.y1 - 1; y <= a.y2 + 1; ++y)
                for (int x = a.x1 - 1; x <= a.x2 + 1; ++x) {
                    bool inside = x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
                    if (inside && pixel(x, y)) ++inside_lit;
                    if (!inside && !pixel(x, y)) ++border_dark;
                }
            EXPECT_EQ(inside_lit, 0);
            EXPECT_EQ(border_dark, 0);
        }
    }
}

TEST_F(editor_rules, refusals_are_told_with_their_own_message) {
    struct case_ {
        int columns, rows;
        bool column;
        // The scan code of the key that opened the input; a digit key also puts its digit into it.
        int start_key;
        const char* typed;
        const char* message;
    };
    const case_ cases[] = {
        {40, 30, false, 0x1C, "1 1 1 1", "too long! Hit any key"},
        {40, 30, true, 0x1C, "1 1 1 1", "too high! Hit any key"},
        {5, 3, false, 0x1C, "3 2", "number error! Hit any key"},
        // The digit key 4 opens the input with "4" typed: 42 fits no line.
        {40, 30, false, 0x05, "2", "number error! Hit any key"},
    };
    for (const case_& c : cases) {
        set_size(c.columns, c.rows);
        front.keys.clear();
        front.texts.clear();
        type_line(c.typed);
        keys({"Space"});
        enter_line_clues(c.column ? row_count : 0, c.start_key);
        ASSERT_FALSE(front.texts.empty());
        // The last key asked for is the Space that closes the message, so the last screen is the
        // one with the message on it.
        const std::string& waiting = front.texts.back();
        // The blank after the text is compared too, so remains of a longer line behind the message
        // are noticed.
        EXPECT_EQ(row_of(waiting, 10).substr(0, std::strlen(c.message) + 1),
                  std::string(c.message) + " ")
            << c.typed;
        // The refused entry is still to be seen below the message, with the digit that opened the
        // input in front.
        std::string typed = std::string(c.start_key == 0x05 ? "4" : "") + c.typed;
        EXPECT_EQ(row_of(waiting, 11).substr(0, typed.size()), typed);
        // The question shown while typing.
        EXPECT_EQ(row_of(front.texts.front(), 10).substr(0, 13), "input number ");
    }
}

// ---------------------------------------------------------------------------------------------
// Whole flows through the game.

TEST_F(editor_test, the_first_answer_chooses_or_leaves) {
    // The keys answering the editor's first question, and whether they lead on to the questions
    // for a new puzzle.
    struct case_ {
        std::vector<const char*> keys;
        bool starts_new;
    };
    // The letter n alone is not enough, since Esc still leaves, and a whole word beginning with n
    // works as well. Another letter or an empty answer leaves the editor.
    const case_ cases[] = {
        {{"n", "Esc"}, false},
        {{"n", "e", "w", "Enter"}, true},
        {{"x", "Enter"}, false},
        {{"Enter"}, false},
    };
    for (const case_& c : cases) {
        fresh_game();
        machine->write_file("CUP.PZQ", cup_block_form);
        keys({"E"});
        for (const char* key : c.keys) front.keys.push_back(key_code(key));
        // 41 is one above the largest width, so the new puzzle is given up at once and the old one
        // must still be there.
        if (c.starts_new) type_line("41");  // "too wide", any key
        keys({"Space", "Q"});
        run_game({"CUP.PZQ"});
        EXPECT_EQ(front.shown(10, "data width? (3-40)"), c.starts_new) << c.keys[0];
        EXPECT_EQ(front.shown(10, "too wide. Hit any key."), c.starts_new) << c.keys[0];
        EXPECT_FALSE(front.shown(10, "select point(ESC to Quit)"));
        // The refused width must not have reached the board, and the file must not have been
        // written.
        EXPECT_EQ(col_count, 5);
        EXPECT_EQ(machine->read_file("CUP.PZQ"), cup_block_form);
    }
}

// The width 10 is accepted before the height 31 is refused. Both old values must survive, so the
// new width may not be put in place until the height is known to be good.
TEST_F(editor_test, a_wrong_height_leaves_with_the_old_width) {
    machine->write_file("CUP.PZQ", cup_block_form);
    keys({"E"});
    type_line("n");
    type_line("10");
    type_line("31");
    keys({"Space", "Q"});
    run_game({"CUP.PZQ"});
    EXPECT_TRUE(front.shown(10, "data height? (3-30)"));
    EXPECT_TRUE(front.shown(10, "too high. Hit any key."));
    EXPECT_FALSE(front.shown(10, "select point(ESC to Quit)"));
    EXPECT_EQ(col_count, 5);
    EXPECT_EQ(row_count, 3);
}

TEST_F(editor_test, the_rotate_question_comes_only_for_wide_boards_with_little_room) {
    struct case_ {
        const char* width;
        const char* height;
        bool asked;
    };
    // At height 10 the question comes for width 40 and not for 20, and at height 30 for 35 and not
    // for 30, so height alone does not decide it. Even the low 34 x 4 board is asked about.
    const case_ cases[] = {
        {"40", "10", true},  {"20", "10", false}, {"35", "30", true},
        {"30", "30", false}, {"34", "4", true},
    };
    for (const case_& c : cases) {
        fresh_game();
        machine->write_file("CUP.PZQ", cup_block_form);
        keys({"E"});
        type_line("n");
        type_line(c.width);
        type_line(c.height);
        type_line("x");  // the hint
        // The answer is queued only where the question is expected. If the two disagreed, the
        // following keys would be taken by the wrong questions.
        if (c.asked) type_line("y");
        keys({"Esc", "Enter", "Q"});  // equal totals; save as _NEW_.PZQ
        run_game({"CUP.PZQ"});
        std::string trace = std::string(c.width) + " x " + c.height;
        EXPECT_EQ(front.shown(10, "rotate ?(Y/N)"), c.asked) << trace;
        std::string saved = machine->read_file("_NEW_.PZQ");
        // The answer y is stored as a line of its own in the puzzle file; boards that were not
        // asked about have no such line.
        EXPECT_EQ(saved.find("\r\nrotate=1\r\n") != std::string::npos, c.asked) << trace;
        EXPECT_EQ(saved.find(";TAVIK.EXE Ver.1.33\r\nhint:x\r\n"), 0u) << trace;
    }
}

TEST_F(editor_test, a_hint_of_blanks_asks_whether_no_hint_is_meant) {
    // lines are the answers from the hint question on, and hint_line is what the file must then
    // contain.
    struct case_ {
        std::vector<std::string> lines;
        const char* hint_line;
    };
    const case_ cases[] = {
        {{"   ", "y"}, "hint:\r\n"},
        {{"  ", "", "a cup"}, "hint:a cup\r\n"},  // an empty answer asks for the hint again
    };
    for (const case_& c : cases) {
        fresh_game();
        machine->write_file("CUP.PZQ", cup_block_form);
        keys({"E"});
        type_line("n");
        type_line("3");
        type_line("3");
        // The screens at the first key of each line typed, and at the key after the last.
        std::vector<std::size_t> line_starts;
        for (const std::string& line : c.lines) {
            // Each key request takes one key and records one screen, so the number of keys queued
            // so far is also the index of the screen on which the next one is read.
            line_starts.push_back(front.keys.size());
            type_line(line);
        }
        line_starts.push_back(front.keys.size());
        keys({"Esc", "Enter", "Q"});
        run_game({"CUP.PZQ"});
        // A run that ended early would have recorded fewer screens, and the indexing below would
        // read past the end of the list.
        ASSERT_GT(front.texts.size(), line_starts.back());
        const std::string hint_question =
            "Hint? (max 49characters. kanji:24characters.)   /end point";
        const std::string& first = front.texts[line_starts[0]];
        EXPECT_EQ(row_of(first, 0).substr(0, hint_question.size()), hint_question);
        // Column 48, counted from 0, is the 49th cell, so the slash marks where the longest hint
        // ends.
        EXPECT_EQ(row_of(first, 0)[48], '/');
        // The second answer is given to the confirmation, which came up because the first one held
        // blanks only.
        EXPECT_NE(front.texts[line_starts[1]].find("No hint. OK? (Y/N) "), std::string::npos);
        // The last line typed ended the questions.
        const std::string& after = front.texts[line_starts.back()];
        EXPECT_EQ(after.find("No hint. OK?"), std::string::npos);
        EXPECT_EQ(after.find("Hint? (max"), std::string::npos);
        // Comparing the whole file also shows that a line without clues is written as 0, three for
        // the rows and three for the columns.
        EXPECT_EQ(machine->read_file("_NEW_.PZQ"),
                  std::string(";TAVIK.EXE Ver.1.33\r\n") + c.hint_line +
                      "{\r\n0\r\n0\r\n0\r\n}\r\n{\r\n0\r\n0\r\n0\r\n}\r\n");
    }
}

TEST_F(editor_test, the_selection_wraps_between_the_last_column_and_the_first_row) {
    // The keys are pressed once the lines can be selected; rows and columns are the clue blocks
    // expected in the saved file.
    struct case_ {
        const char* number_sides;
        std::vector<const char*> keys;
        const char* rows;
        const char* columns;
    };
    // The changes keep row and column totals equal, 11 and 11 in the first two cases and 10 and 10
    // in the last, so that the keys for saving meet no further question. Enter after a number also
    // moves the selection on: in the first case from the last column to row 0, which is why the
    // second 3 replaces its 1,1.
    const case_ cases[] = {
        // From row 0: Up to the last column, Down back to row 0, Up again; 3 there, then row 0.
        {"number=0,1",
         {"Up", "Down", "Up", "3", "Enter", "3", "Enter"},
         "3\r\n5\r\n3\r\n",
         "2\r\n2\r\n2\r\n2\r\n3\r\n"},
        // Column numbers above: the first column is selected first.
        {"number=0,0",
         {"3", "Enter", "Up", "Up", "Up", "Up", "3", "Enter"},
         "3\r\n5\r\n3\r\n",
         "3\r\n2\r\n2\r\n2\r\n2\r\n"},
        // Enter on an empty input keeps row 0 and moves on to row 1.
        {"number=0,1",
         {"Enter", "Enter", "Up", "2", "Enter"},
         "2\r\n5\r\n3\r\n",
         "2\r\n2\r\n2\r\n2\r\n2\r\n"},
    };
    for (const case_& c : cases) {
        fresh_game();
        machine->write_file("CUP.PZQ", cup_block_form);
        // The game takes the number sides from its settings file, so this must be written before
        // run_game.
        machine->write_file("TAVIK.ENV", std::string(c.number_sides) + "\r\n");
        keys({"E"});
        type_line("c");
        for (const char* key : c.keys) front.keys.push_back(key_code(key));
        keys({"Esc", "Enter", "y", "Q"});  // equal totals, keep the name, overwrite
        run_game({"CUP.PZQ"});
        EXPECT_EQ(machine->read_file("CUP.PZQ"),
                  std::string(";TAVIK.EXE Ver.1.33\r\nhint:a cup\r\n{\r\n") + c.rows +
                      "}\r\n{\r\n" + c.columns + "}\r\n")
            << c.number_sides << " " << c.keys[0];
    }
}

// The extension typed decides the form of the file: each row is drawn as squares with its numbers
// behind it, and the column numbers follow below.
TEST_F(editor_test, saving_as_a_txt_name_writes_the_grid_form) {
    machine->write_file("CUP.PZQ", cup_block_form);
    keys({"E"});
    type_line("c");
    keys({"Esc"});
    // Seven Backspaces remove the offered name CUP.PZQ before the new one is typed.
    for (int i = 0; i < 7; ++i) keys({"Backspace"});
    type_line("cup.txt");
    keys({"Q"});
    run_game({"CUP.PZQ"});
    // Two bytes for each square, and five squares for the five columns.
    const std::string squares = "\x81\xA0\x81\xA0\x81\xA0\x81\xA0\x81\xA0";
    // The typed name is in lower case, but the file is read back in capitals. The literals are
    // split where a digit follows an escape, because the compiler would take it as part of the
    // escape.
    EXPECT_EQ(machine->read_file("CUP.TXT"),
              "hint:a cup\r\n[5\x81\x7E"
              "3]\r\n" +
                  squares +
                  "1\xA5"
                  "1\r\n" +
                  squares + "5\r\n" + squares + "3\r\n 2 2 2 2 2\r\n          \r\n");
    // Saving under another name leaves the first puzzle as it was, and the settings then point to
    // the new file.
    EXPECT_EQ(machine->read_file("CUP.PZQ"), cup_block_form);
    EXPECT_TRUE(config_has("file=CUP.TXT"));
}

TEST_F(editor_test, an_existing_name_is_overwritten_only_when_confirmed) {
    machine->write_file("CUP.PZQ", cup_block_form);
    machine->write_file("_NEW_.PZQ", "old");
    keys({"E"});
    type_line("n");
    type_line("3");
    type_line("3");
    type_line("x");  // the hint
    // Leave the save browser twice; refuse the first overwrite, accept the second.
    keys({"Esc", "Esc", "n", "Esc", "y", "Q"});
    run_game({"CUP.PZQ"});
    // Each question waits for one key, so the number of screens showing it is the number of times
    // it was asked.
    int asked = 0;
    for (const std::string& screen : front.texts)
        asked += screen.find("Over write OK?") != std::string::npos ? 1 : 0;
    EXPECT_EQ(asked, 2);
    // The content "old" is gone, so the second answer did write the file; three rows and three
    // columns without clues remain.
    EXPECT_EQ(
        machine->read_file("_NEW_.PZQ"),
        ";TAVIK.EXE Ver.1.33\r\nhint:x\r\n{\r\n0\r\n0\r\n0\r\n}\r\n{\r\n0\r\n0\r\n0\r\n}\r\n");
    EXPECT_TRUE(config_has("file=_NEW_.PZQ"));
}

TEST_F(editor_test, saving_over_a_puzzle_brings_back_its_old_answer) {
    machine->write_file("CUP.PZQ", cup_block_form);
    // The answer file has one digit for each cell. Its 2 in row 1, column 2 must come back as a
    // filled cell after the puzzle is saved over.
    machine->write_file("CUP.PZA", "00000\r\n00200\r\n00000\r\n");
    keys({"E"});
    type_line("c");
    keys({"Esc", "Enter", "y", "Q"});
    run_game({"CUP.PZQ"});
    // Nothing was edited, so saving has to give back the same bytes.
    EXPECT_EQ(machine->read_file("CUP.PZQ"), cup_block_form);
    EXPECT_EQ(board_cells[1 * board_stride + 2], cell_filled);
    EXPECT_EQ(col_clue_slots, 3);  // reserved 2, read back as at least 3
}

// Leaving the browser chooses no file. The message about it is closed with a key, and the game
// goes on with the puzzle it had, not with the editor.
TEST_F(editor_test, open_left_without_a_choice_reloads_the_current_puzzle) {
    machine->write_file("CUP.PZQ", cup_block_form);
    machine->write_file("CUP.PZA", "10000\r\n00000\r\n00000\r\n");
    keys({"E"});
    type_line("o");
    keys({"Esc", "Space", "Q"});  // leave the browser; close "file not found"
    run_game({"CUP.PZQ"});
    // The browser's title starts at column 27 and the message at column 33, hence the third
    // argument.
    EXPECT_TRUE(front.shown(1, "File to Open", 27));
    EXPECT_TRUE(front.shown(12, "file not found", 33));
    EXPECT_FALSE(front.shown(10, "select point(ESC to Quit)"));
    // The 1 at the start of the answer file is a dot in the first cell, which shows that the
    // answer belongs to the reloaded puzzle.
    EXPECT_EQ(board_cells[0], cell_dot);
    EXPECT_TRUE(config_has("file=CUP.PZQ"));
}

}  // namespace
