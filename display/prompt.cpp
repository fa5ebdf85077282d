// SPDX-License-Identifier: MIT
#include "display/prompt.h"

#include <cstring>

#include "display/frame_buffer.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

constexpr int line_limit = 25;  // characters a typed answer may hold

// The direct console output takes 0xFF as an input request and draws nothing, so that one
// byte goes through the ordinary console output, which draws the font's glyph 0xFF.
void echo_character(std::uint8_t character) {
    if (character == 0xFF) {
        const char byte = static_cast<char>(character);
        console_write_bytes(&byte, 1);
    } else {
        console_direct_output(character);
    }
}

bool ends_editing(int scan) {
    return scan == scan_code(pc_key::tab) || scan == scan_code(pc_key::escape) ||
           scan == scan_code(pc_key::f9) || scan == scan_code(pc_key::f10);
}

}  // namespace

std::uint16_t read_key() {
    return bios_read_key();
}

void set_text_cursor(int column, int row) {
    bios_set_cursor(column, row);
}

int set_video_mode(int mode) {
    int previous = bios_get_video_mode();
    if (mode >= 0) bios_set_video_mode(mode & 0xFF);
    return previous;
}

void draw_text_cursor(int column, int row, int on) {
    if (column < 0 || column >= 80 || row < 0 || row >= 25) return;
    std::uint8_t value = on ? 0xFF : 0x00;
    for (int y = 8 * row; y < 8 * row + 8; ++y) {
        video_memory[frame_buffer_line_offset(y) + column] = value;
    }
}

void write_field_text(int column, int row, const char* text) {
    int length = static_cast<int>(std::strlen(text));
    set_text_cursor(column, row);
    for (int i = length > line_limit ? length - line_limit : 0; i < length; ++i)
        echo_character(static_cast<std::uint8_t>(text[i]));
}

std::uint16_t input_line(int column, int row, char* buffer) {
    int length = static_cast<int>(std::strlen(buffer));
    write_field_text(column, row, buffer);
    int input_column = column + (length < line_limit ? length : line_limit);

    for (;;) {
        draw_text_cursor(input_column, row, 1);
        std::uint16_t key = read_key();
        draw_text_cursor(input_column, row, 0);
        int character = key & 0xFF;
        int scan = scan_code_of(key);
        if (character == 8) {
            if (length > 0) {
                --length;
                buffer[length] = '\0';
                // Beyond the field's width the text moves right under a cursor that stays.
                if (length >= line_limit)
                    write_field_text(column, row, buffer);
                else
                    --input_column;
            }
        } else if (character == 13) {
            return enter_key_code;
        } else if (ends_editing(scan)) {
            return key;
        } else if (character >= 0x20) {
            set_text_cursor(input_column, row);
            echo_character(static_cast<std::uint8_t>(character));
            // A full field drops the character: the cursor stays and covers it.
            if (length < line_limit) {
                buffer[length] = static_cast<char>(character);
                ++length;
                buffer[length] = '\0';
                ++input_column;
            }
        }
        // Other control codes, and keys without a character, change nothing.
    }
}

void clear_prompt() {
    clear_rect(0, 80, 199, 103);
}
