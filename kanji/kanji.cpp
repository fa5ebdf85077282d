// SPDX-License-Identifier: MIT
// Kanji font set-up, glyph fetch and Shift-JIS text drawing.
#include "kanji/kanji.h"

#include <cstring>

#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"

// Finds a pair of glyph routines, one for double-byte characters and one for single-byte ones, and
// draws text with them or, without a font, through the console. setup_kanji_font must run first:
// it sets font_ready, the switch that draw_text reads to choose between the two paths. On the font
// path each character is fetched into the shared glyph_buffer and blitted from there before the
// next one overwrites it. Both paths wrap between left and right and understand the same backslash
// escapes.
int font_ready;
far_address wide_glyph_routine;
far_address narrow_glyph_routine;
std::uint8_t glyph_buffer[34];

namespace {

// glyph_buffer holds two header bytes and 16 rows of 2 bytes: no larger glyph is ever asked for.
constexpr int largest_glyph_dots = 16;
constexpr int line_spacing = 16;
constexpr int last_text_row = 24;

const char no_font_message[] = "not found kanji font.";

bool is_null(far_address address) {
    return address.segment == 0 && address.offset == 0;
}

bool size_fits_buffer(int width, int height) {
    return width >= 1 && width <= largest_glyph_dots && height >= 1 && height <= largest_glyph_dots;
}

// Both routines of one size, as the service offers them; true when both exist.
bool try_font_size(int width, int height) {
    // The narrow glyph is half as wide as the wide one: a 16 by 16 font needs an 8 by 16 partner.
    // Both globals are overwritten even when the size is refused.
    wide_glyph_routine = find_glyph_routine(width, height, 1);
    narrow_glyph_routine = find_glyph_routine(width / 2, height, 0);
    return !is_null(wide_glyph_routine) && !is_null(narrow_glyph_routine);
}

// Either device name will do. The handle is closed at once because only its existence matters
// here.
bool font_driver_present() {
    dos_file* device = dos_open("$IBMAFNT", "rb");
    if (device == nullptr) device = dos_open("OMRONFNT", "rb");
    if (device == nullptr) return false;
    dos_close(device);
    return true;
}

// Columns and rows count 8 dots each, so left 2 starts at x 16, while a new line moves down 16
// dots. Any byte below 0x20 ends the text, not just the terminator.
void draw_text_with_font(int left, int right, int row, const std::uint8_t* text) {
    const int x0 = 8 * left;
    int y = 8 * row;
    int x_limit = 8 * right + 7;
    if (x_limit > screen_right) x_limit = screen_right;
    if (x0 < 0 || y < 0) return;
    int x = x0;
    for (;;) {
        std::uint8_t c = *text;
        if (c < 0x20) return;
        ++text;
        std::uint16_t code = c;
        if (c == '\\') {
            std::uint8_t next = *text;
            if (next == 'n' || next == 'N') {
                ++text;
                x = x0;
                y += line_spacing;
                continue;
            }
            // A lone backslash at the end stops here, before the pointer can step past the
            // terminator. A doubled backslash draws one; any other escaped byte is dropped with
            // its backslash.
            if (next == 0) return;
            ++text;
            if (next != '\\') continue;
        } else if (is_lead_byte(c)) {
            if (*text == 0) return;
            // Bytes 0x88 and 0x9F make 0x889F; being above 0xFF, the code makes fetch_glyph use
            // the wide routine.
            code = static_cast<std::uint16_t>(c << 8 | *text);
            ++text;
        }
        fetch_glyph(code, glyph_buffer);
        int width = glyph_buffer[0];
        // The wrap is made once and not tested again, so a glyph wider than the field is still
        // drawn at its left edge.
        if (x + width > x_limit) {
            x = x0;
            y += line_spacing;
        }
        // Text that runs off the screen is cut off rather than drawn outside video memory.
        if (x + width - 1 > screen_right || y + glyph_buffer[1] - 1 > screen_bottom) return;
        blit_bitmap(x, y, glyph_buffer);
        x += width;
    }
}

void write_console_byte(std::uint8_t byte) {
    char character = static_cast<char>(byte);
    console_write_bytes(&character, 1);
}

void draw_text_with_console(int left, int right, int row, const std::uint8_t* text) {
    set_text_cursor(left, row);
    // The whole text is scanned before any of it is written, so a double-byte character replaces
    // it all with the message instead of leaving half a line.
    for (const std::uint8_t* scan = text; *scan != 0; ++scan) {
        if (is_lead_byte(*scan)) {
            console_write(no_font_message);
            return;
        }
    }
    int column = left;
    for (;;) {
        std::uint8_t c = *text++;
        if (c == 0) return;
        if (c == '\\') {
            std::uint8_t next = *text;
            if (next == 'n' || next == 'N') {
                ++text;
                ++row;
                if (row > last_text_row) return;
                column = left;
                set_text_cursor(left, row);
                continue;
            }
            if (next == 0) return;
            ++text;
            if (next != '\\') continue;
        }
        write_console_byte(c);
        ++column;
        // The right column is inclusive: with right 39, the character in column 39 is written and
        // then the cursor moves down.
        if (column > right) {
            ++row;
            if (row > last_text_row) return;
            column = left;
            set_text_cursor(left, row);
        }
    }
}

}  // namespace

void setup_kanji_font() {
    font_ready = 0;
    if (!font_force && !font_driver_present()) return;
    // A size of more than 16 dots would not fit glyph_buffer: it is treated as not offered.
    if (font_width != 0 && size_fits_buffer(font_width, font_height) &&
        try_font_size(font_width, font_height)) {
        font_ready = 1;
        return;
    }
    // Height varies fastest, so 16 by 11 is tried before 15 by 16. The size found replaces the
    // requested one, since fetch_glyph reads it from these globals.
    for (int width = 16; width >= 12; --width) {
        for (int height = 16; height >= 11; --height) {
            if (try_font_size(width, height)) {
                font_width = static_cast<std::int16_t>(width);
                font_height = static_cast<std::int16_t>(height);
                font_ready = 1;
                return;
            }
        }
    }
    // The failed tries may have left one routine of a pair set.
    wide_glyph_routine = far_address{0, 0};
    narrow_glyph_routine = far_address{0, 0};
}

// A refused lookup yields 0:0, which is_null takes as not offered.
far_address find_glyph_routine(int width, int height, int kind) {
    far_address routine{0, 0};
    if (bios_font_lookup(kind, width, height, &routine) != 0) return far_address{0, 0};
    return routine;
}

// The buffer needs room for two header bytes, width and height, and the rows after them: 34 bytes
// at 16 by 16. Nothing is written when no font is ready or the size would not fit.
void fetch_glyph(std::uint16_t code, std::uint8_t* buffer) {
    if (!font_ready || !size_fits_buffer(font_width, font_height)) return;
    if (code > 0xFF) {
        buffer[0] = static_cast<std::uint8_t>(font_width);
        buffer[1] = static_cast<std::uint8_t>(font_height);
        bios_font_call(wide_glyph_routine, code, buffer + 2);
    } else {
        buffer[0] = static_cast<std::uint8_t>(font_width / 2);
        buffer[1] = static_cast<std::uint8_t>(font_height);
        bios_font_call(narrow_glyph_routine, code, buffer + 2);
    }
}

void draw_text(int left, int right, int row, const char* text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    if (font_ready)
        draw_text_with_font(left, right, row, bytes);
    else
        draw_text_with_console(left, right, row, bytes);
}

// The font_width and font_height globals are left as they are.
void reset_kanji_font() {
    font_ready = 0;
    wide_glyph_routine = far_address{0, 0};
    narrow_glyph_routine = far_address{0, 0};
    std::memset(glyph_buffer, 0, sizeof glyph_buffer);
}
