// SPDX-License-Identifier: MIT
#include "display/message_box.h"

#include <cstring>

#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "platform/machine.h"

namespace {

// Text wider than the screen would start left of column 0; it starts at 0 instead.
int text_column(int length) {
    int column = (80 - length) / 2;
    return column < 0 ? 0 : column;
}

}  // namespace

// Draws the box, then blocks until a key with a character code arrives. The box stays on the
// screen afterwards, so the caller must repaint what it covered.
int message_box(const char* line1, const char* line2) {
    int length1 = static_cast<int>(std::strlen(line1));
    bool two_lines = line2 != nullptr && line2[0] != '\0';
    // The second length counts the block cursor's cell after the text.
    int length2 = two_lines ? static_cast<int>(std::strlen(line2)) + 1 : 0;
    // Text rows 12 and 13 cover pixel rows 96 to 111, which leaves eight above and below in the
    // two-line box.
    int top = two_lines ? 88 : 92;
    int bottom = two_lines ? 119 : 115;

    int width = length1 > length2 ? length1 : length2;
    // A width of 10 gives left 272 and right 367, eight pixels beyond the text's 280 to 359.
    int left = ((80 - width) / 2) * 8 - 8;
    int right = left + width * 8 + 15;
    clear_rect(left, top, right, bottom);
    draw_box(left + 3, top + 3, right - 3, bottom - 3, 0xFF);

    set_text_cursor(text_column(length1), 12);
    console_write(line1);
    int cursor_column = 0;
    int cursor_row = 12;
    if (two_lines) {
        set_text_cursor(text_column(length2), 13);
        console_write(line2);
        // For nine characters length2 is 10, so the text starts in column 35 and the cursor lands
        // in 44, right after it.
        cursor_column = text_column(length2) + length2 - 1;
        cursor_row = 13;
    } else {
        cursor_column = text_column(length1) + length1;
    }

    draw_text_cursor(cursor_column, cursor_row, 1);
    // Keys such as the arrows have a zero low byte and are passed over.
    int character = 0;
    while (character == 0) character = read_key() & 0xFF;
    draw_text_cursor(cursor_column, cursor_row, 0);
    return character;
}
