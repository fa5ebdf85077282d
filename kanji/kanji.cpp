// Kanji font set-up, glyph fetch and Shift-JIS text drawing.
#include "kanji/kanji.h"

#include <cstring>

#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "model/puzzle_model.h"

int font_ready;
far_address wide_glyph_routine;
far_address narrow_glyph_routine;
std::uint8_t glyph_buffer[34];

namespace {

// glyph_buffer holds two header bytes and 16 rows of 2 bytes: no larger glyph is ever asked for.
constexpr int largest_glyph_dots = 16;
constexpr int line_spacing = 16;
constexpr int screen_right = 639;
constexpr int screen_bottom = 199;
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
    wide_glyph_routine = find_glyph_routine(width, height, 1);
    narrow_glyph_routine = find_glyph_routine(width / 2, height, 0);
    return !is_null(wide_glyph_routine) && !is_null(narrow_glyph_routine);
}

bool font_driver_present() {
    dos_file* device = dos_open("$IBMAFNT", "rb");
    if (device == nullptr) device = dos_open("OMRONFNT", "rb");
    if (device == nullptr) return false;
    dos_close(device);
    return true;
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
    return 0;
}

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
            if (next == 0) return;
            ++text;
            if (next != '\\') continue;
        } else if (is_lead_byte(c)) {
            if (*text == 0) return;
            code = static_cast<std::uint16_t>(c << 8 | *text);
            ++text;
        }
        fetch_glyph(code, glyph_buffer);
        int width = glyph_buffer[0];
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
    wide_glyph_routine = far_address{0, 0};
    narrow_glyph_routine = far_address{0, 0};
}

far_address find_glyph_routine(int width, int height, int kind) {
    far_address routine{0, 0};
    if (bios_font_lookup(kind, width, height, &routine) != 0) return far_address{0, 0};
    return routine;
}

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

void reset_kanji_font() {
    font_ready = 0;
    wide_glyph_routine = far_address{0, 0};
    narrow_glyph_routine = far_address{0, 0};
    std::memset(glyph_buffer, 0, sizeof glyph_buffer);
}
