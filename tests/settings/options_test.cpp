// SPDX-License-Identifier: MIT
#include "settings/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/board.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

// Keeps the prompt rows as they stand at each key wait.
class snapshot_front_end : public test_front_end {
  public:
    // One entry is added per call of next_key, the Enter keys included, so index n shows the
    // screen after keys 0 to n-1 have taken effect. The inner index 0 to 2 stands for screen rows
    // 10 to 12.
    std::vector<std::vector<std::string>> prompt_at_key;
    std::optional<std::uint16_t> next_key() override {
        // The rows are read before the key is handed over; taken afterwards, the snapshot would
        // still miss that key's effect, since the dialog acts on it only after this returns.
        prompt_at_key.push_back({screen_text_row(10), screen_text_row(11), screen_text_row(12)});
        return test_front_end::next_key();
    }
};

// Drives options_dialog with queued keys and checks the global settings it leaves behind. Those
// globals outlive a single dialog, so a test that depends on starting values sets them first.
class options_test : public ::testing::Test {
  protected:
    test_machine machine;
    snapshot_front_end front;

    void SetUp() override {
        install_front_end(&front);
        bios_set_video_mode(6);
        // The board coordinates expected in the layout test hold for this 15 x 15 size with three
        // clue slots on each side.
        col_count = row_count = 15;
        row_clue_slots = col_clue_slots = 3;
    }

    // Answers the four questions in order, each ended with Enter.
    void answer(const std::vector<std::string>& answers) {
        // All keys are queued before the dialog starts, because it runs to its end within one
        // call. An empty answer queues Enter alone.
        for (const std::string& text : answers) {
            for (char c : text)
                front.keys.push_back(*key_code_for_character(static_cast<unsigned char>(c)));
            front.keys.push_back(key_code("Enter"));
        }
        options_dialog();
        // A key left over would mean that the dialog asked fewer questions or stopped reading
        // early.
        EXPECT_TRUE(front.keys.empty());
    }

    static void set(int x, int y, int width, int order) {
        number_side_x = static_cast<std::int16_t>(x);
        number_side_y = static_cast<std::int16_t>(y);
        picture_width = static_cast<std::int16_t>(width);
        sort_order = static_cast<std::int16_t>(order);
    }

    static std::vector<int> settings() {
        // The same order as the before and after lists in the table of cases: side x, side y,
        // width, sort.
        return {number_side_x, number_side_y, picture_width, sort_order};
    }
};

TEST_F(options_test, asks_the_four_questions_on_the_prompt_lines) {
    answer({"", "", "", ""});
    // Empty answers give one key wait per question, so here the snapshot index is the question
    // number.
    ASSERT_EQ(front.prompt_at_key.size(), 4u);
    const auto& first = front.prompt_at_key[0];
    EXPECT_EQ(first[0].substr(0, 25), "number Left or Right ?   ");
    EXPECT_EQ(first[1].substr(0, 25), std::string(25, ' '));
    const auto& second = front.prompt_at_key[1];
    EXPECT_EQ(second[0].substr(0, 25), "number Up or Down ?      ");
    const auto& third = front.prompt_at_key[2];
    EXPECT_EQ(third[0].substr(0, 25), "picture ratio ?          ");
    EXPECT_EQ(third[1].substr(0, 25), "A=1:1  B=1:1.5  C=1:2    ");
    const auto& fourth = front.prompt_at_key[3];
    EXPECT_EQ(fourth[0].substr(0, 25), "file sort ?              ");
    EXPECT_EQ(fourth[1].substr(0, 25), "Filename  Time  Size  Non");
    // Each question is cleared before the next is asked, and the last one afterwards.
    for (int row = 10; row <= 12; ++row)
        EXPECT_EQ(screen_text_row(row).substr(0, 25), std::string(25, ' '));
}

TEST_F(options_test, two_line_questions_take_their_answer_below_the_choices) {
    answer({"r", "d", "b", "t"});
    // Key waits: r, Enter, d, Enter, b, Enter, t, Enter; each snapshot shows rows 10 to 12.
    ASSERT_EQ(front.prompt_at_key.size(), 8u);
    // With one-letter answers, question q (from 0) waits for its letter at index 2q and for Enter
    // at 2q+1, where the letter is already on screen.
    EXPECT_EQ(front.prompt_at_key[1][1].substr(0, 1), "r");
    EXPECT_EQ(front.prompt_at_key[3][1].substr(0, 1), "d");
    for (int key : {5, 7}) {
        const auto& rows = front.prompt_at_key[key];
        EXPECT_EQ(rows[1].substr(0, 5), key == 5 ? "A=1:1" : "Filen") << key;
        EXPECT_EQ(rows[2].substr(0, 1), key == 5 ? "b" : "t") << key;
    }
}

TEST_F(options_test, answers_select_settings) {
    struct dialog_case {
        std::vector<std::string> answers;
        std::vector<int> before;
        std::vector<int> after;
    };
    // An unrecognised answer such as "Yes" keeps a side or the sort order, but "z" turns the ratio
    // from 3 to 2. "xr" changes nothing, so a matching letter later in the answer does not count
    // for the sides.
    const dialog_case cases[] = {
        {{"", "", "", ""}, {1, 0, 3, 2}, {1, 0, 3, 2}},
        {{"", "", "", ""}, {0, 1, 4, 0}, {0, 1, 4, 0}},
        {{"r", "d", "b", "t"}, {0, 0, 2, 1}, {1, 1, 3, 2}},
        {{"L", "U", "C", "S"}, {1, 1, 2, 1}, {0, 0, 4, 3}},
        {{"right", "up", "a", "non"}, {0, 1, 4, 1}, {1, 0, 2, 0}},
        {{"Yes", "no", "z", "Yes"}, {1, 0, 3, 2}, {1, 0, 2, 2}},
        {{"xr", "xd", "", "xf"}, {0, 0, 3, 2}, {0, 0, 3, 2}},
        {{"", "", "", "filename"}, {0, 0, 3, 0}, {0, 0, 3, 1}},
    };
    for (const dialog_case& c : cases) {
        SCOPED_TRACE(c.answers[0] + "/" + c.answers[1] + "/" + c.answers[2] + "/" + c.answers[3]);
        set(c.before[0], c.before[1], c.before[2], c.before[3]);
        answer(c.answers);
        EXPECT_EQ(settings(), c.after);
    }
}

TEST_F(options_test, ratio_answers) {
    struct ratio_case {
        const char* typed;
        int width;
    };
    // Here later characters do count: "x2" gives 4. A b or a 5 outweighs a 2, as "b2" and "25"
    // both give 3, and other text that is not empty, even a space, gives 2.
    const ratio_case cases[] = {
        {"2", 4}, {"5", 3},  {"X", 2},  {"1:1.5", 3}, {"1:2", 4}, {"1:1", 2},
        {"c", 4}, {"b2", 3}, {"25", 3}, {"x2", 4},    {" ", 2},   {"", 0},
    };
    for (const ratio_case& c : cases) {
        SCOPED_TRACE(c.typed);
        picture_width = 0;  // no answer should leave this value except the empty one
        answer({"", "", c.typed, ""});
        EXPECT_EQ(picture_width, c.width);
    }
}

TEST_F(options_test, board_moves_with_the_clue_sides) {
    // Called only for the starting position; after the answers, the dialog itself has to lay out
    // the board again.
    compute_board_layout();
    ASSERT_EQ(board_left, 364);  // 15 x 15, clues left and below
    ASSERT_EQ(board_top, 46);
    answer({"r", "u", "", ""});
    // Moving the clues to the right and above shifts the board left by 31, to 333, and down from
    // 46 to 65. Its size stays 150 by 90, which is 10 by 6 for each of the 15 x 15 cells.
    EXPECT_EQ(board_left, 364 - 31);
    EXPECT_EQ(board_right, 333 + 150);
    EXPECT_EQ(board_top, 65);
    EXPECT_EQ(board_bottom, 65 + 90);
}

TEST_F(options_test, long_answers_are_cut_at_the_line_input_limit) {
    set(0, 0, 2, 1);
    // Each overlong answer must act like its single letter, and the empty queue checked in answer
    // shows that the surplus characters were read and not passed on to the next question.
    answer(
        {std::string(40, 'r'), std::string(30, 'd'), std::string(26, 'b'), std::string(50, 's')});
    EXPECT_EQ(settings(), (std::vector<int>{1, 1, 3, 3}));
}

}  // namespace
