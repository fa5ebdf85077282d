// SPDX-License-Identifier: MIT
#include "settings/options.h"

#include <cstring>

#include "display/board.h"
#include "display/prompt.h"
#include "model/puzzle_model.h"
#include "platform/machine.h"

namespace {

// Asks four questions in turn at the prompt and stores each answer in the model's settings before
// the next is asked. Every answer comes back upper-cased in one shared buffer, where its first
// letter normally picks the value. An empty answer leaves its setting unchanged.
constexpr int answer_size = 26;  // the line input keeps at most 25 characters

// Asks one question at the prompt and leaves the upper-cased answer in answer.
void ask(const char* question, const char* choices, char* answer) {
    set_text_cursor(0, 10);
    console_write(question);
    if (choices != nullptr) console_write(choices);
    // The dialog reuses this buffer, so the previous answer is wiped first.
    std::memset(answer, 0, answer_size);
    // Choices take the row below the question, which pushes the input down one row.
    input_line(0, choices != nullptr ? 12 : 11, answer);
    answer[answer_size - 1] = '\0';
    clear_prompt();
    upper_case_sjis(answer);
}

// The order of tests matters: "1:1.5" gives 3 by its 5, "1:2" gives 4, and "1:1", like any other
// unmatched text, gives 2.
void choose_picture_width(const char* answer) {
    if (answer[0] == 'A')
        picture_width = 2;
    else if (answer[0] == 'B')
        picture_width = 3;
    else if (answer[0] == 'C')
        picture_width = 4;
    else if (std::strchr(answer, '5') != nullptr)  // 1:1.5 typed out
        picture_width = 3;
    else if (std::strchr(answer, '2') != nullptr)  // 1:2
        picture_width = 4;
    else if (answer[0] != '\0')
        picture_width = 2;
}

}  // namespace

void options_dialog() {
    char answer[answer_size];

    ask("number Left or Right ?", nullptr, answer);
    if (answer[0] == 'L') number_side_x = 0;
    if (answer[0] == 'R') number_side_x = 1;

    ask("number Up or Down ?", nullptr, answer);
    if (answer[0] == 'U') number_side_y = 0;
    if (answer[0] == 'D') number_side_y = 1;

    // The clue sides move the board.
    compute_board_layout();

    ask("picture ratio ?\n", "A=1:1  B=1:1.5  C=1:2", answer);
    choose_picture_width(answer);

    ask("file sort ?\n", "Filename  Time  Size  Non", answer);
    // Any other first letter keeps the present order.
    if (answer[0] == 'F') sort_order = 1;
    if (answer[0] == 'T') sort_order = 2;
    if (answer[0] == 'S') sort_order = 3;
    if (answer[0] == 'N') sort_order = 0;
}
