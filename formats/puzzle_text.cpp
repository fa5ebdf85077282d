// SPDX-License-Identifier: MIT
#include "formats/puzzle_text.h"

#include <cstring>

#include "model/puzzle_model.h"

// Reads numbers and clue lists out of Shift-JIS text, shortens hints and folds full-width
// characters, keeping no state between calls. A clue line is walked piece by piece, and the number
// reader is handed the start of each. Hint cleaning strips both ends, then tries ever cruder cuts
// until the text fits, leaning on the whole-character search so that a trail byte is never taken
// for a mark. Callers own the buffers, and text must end in a zero byte.
const std::uint8_t clue_delimiters[6] = {0x2C, 0x2E, 0xA4, 0xA5, 0x20, 0x09};

namespace {

bool is_delimiter(std::uint8_t byte) {
    for (std::uint8_t delimiter : clue_delimiters)
        if (byte == delimiter) return true;
    return false;
}

std::uint8_t byte_at(const char* text, int index) {
    return static_cast<std::uint8_t>(text[index]);
}

// Full-width forms of ASCII 0x20 to 0x7E, indexed by the ASCII code - 0x20.
constexpr std::uint16_t full_width_forms[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,  // space ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,  // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,  // 0 to 7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,  // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,  // @ A to G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,  // H to O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,  // P to W
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,  // X Y Z [ \ ] ^ _
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,  // ` a to g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,  // h to o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,  // p to w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,          // x y z { | } ~
};

// The ASCII byte whose full-width form code is, or 0.
char ascii_of_full_width(std::uint16_t code) {
    for (int index = 0; index < 95; ++index)
        if (full_width_forms[index] == code) return static_cast<char>(0x20 + index);
    // The lowest code the table gives is 0x20, so 0 can only mean no match.
    return 0;
}

}  // namespace

int find_wide_char(const char* text, std::uint8_t first, std::uint8_t second) {
    for (int i = 0; text[i] != '\0';) {
        if (is_lead_byte(byte_at(text, i))) {
            // A lead byte right before the terminator has no trail byte; stepping by two from it
            // would run past the end.
            if (text[i + 1] == '\0') return -1;
            if (byte_at(text, i) == first && byte_at(text, i + 1) == second) return i;
            i += 2;
        } else {
            ++i;
        }
    }
    return -1;
}

int read_number(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool minus = false;
    if (*text == '+' || *text == '-') minus = *text++ == '-';
    // Unsigned arithmetic wraps instead of overflowing; the low bits, all that is kept of a clue,
    // stay exact.
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + unsigned(*text - '0');
    if (minus) value = 0u - value;
    return static_cast<int>(value);
}

int read_clue_line(const char* text, std::uint8_t* list) {
    int pieces = 0;
    int position = 0;
    while (pieces < max_clues) {
        while (text[position] != '\0' && is_delimiter(byte_at(text, position))) ++position;
        if (text[position] == '\0') break;
        // Only the low 8 bits are kept: 300 is stored as 44 and -1 as 255. A piece that does not
        // start with a number, such as "x", still takes a slot, as 0.
        list[pieces++] = static_cast<std::uint8_t>(read_number(text + position));
        while (text[position] != '\0' && !is_delimiter(byte_at(text, position))) ++position;
    }
    return pieces;
}

void clean_hint(char* text, int limit) {
    if (text[0] == '\n') text[0] = '\0';
    int start = 0;
    while (text[start] != '\0' && byte_at(text, start) < 0x20) ++start;
    int length = static_cast<int>(std::strlen(text + start));
    std::memmove(text, text + start, static_cast<std::size_t>(length) + 1);
    while (length > 0 && byte_at(text, length - 1) <= 0x20) --length;
    text[length] = '\0';
    if (length <= limit) return;

    // Keep the first sentence, up to and including its mark.
    const std::uint8_t wide_marks[2][2] = {{0x81, 0x42}, {0x81, 0x44}};
    for (const auto& mark : wide_marks) {
        int found = find_wide_char(text, mark[0], mark[1]);
        if (found >= 0) {
            // The cut stays even when the sentence is too long, so later searches see only what is
            // left. With limit 10 and a mark at offset 20, the text shrinks to 22 bytes and the
            // next mark is looked for in those.
            text[found + 2] = '\0';
            if (found + 2 <= limit) return;
        }
    }
    // Shift-JIS trail bytes start at 0x40, so a plain byte search cannot find '.' inside a
    // two-byte character.
    const char* stop = std::strchr(text, '.');
    if (stop != nullptr) {
        text[stop - text + 1] = '\0';
        if (stop - text + 1 <= limit) return;
    }

    int counted = 0;
    int position = 0;
    // Stopping at limit - 1 leaves room for a last two-byte character: with limit 10, a count of 8
    // may still become 10, while 9 ends the loop.
    while (text[position] != '\0' && counted < limit - 1) {
        int width = is_lead_byte(byte_at(text, position)) && text[position + 1] != '\0' ? 2 : 1;
        position += width;
        counted += width;
    }
    text[position] = '\0';
}

void fold_full_width(const char* source, char* destination) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(source);
    for (;;) {
        std::uint8_t c = *in++;
        if (c == 0) break;
        if (!is_lead_byte(c)) {
            *destination++ = static_cast<char>(c);
            continue;
        }
        std::uint8_t trail = *in;
        if (trail == 0) {
            *destination++ = static_cast<char>(c);
            break;
        }
        ++in;
        // A match shrinks two bytes to one, so writing never gets ahead of reading.
        char folded = ascii_of_full_width(static_cast<std::uint16_t>(c << 8 | trail));
        if (folded != 0) {
            *destination++ = folded;
        } else {
            *destination++ = static_cast<char>(c);
            *destination++ = static_cast<char>(trail);
        }
    }
    *destination = 0;
}
