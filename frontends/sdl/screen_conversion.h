// Turning the 1-bit screen into the window's 32-bit texture pixels. Kept free of SDL so the
// benchmark and the tests can use it on its own.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/front_end.h"

inline constexpr std::uint32_t lit_pixel = 0xFFFFFFFF;   // ARGB white
inline constexpr std::uint32_t dark_pixel = 0xFF000000;  // ARGB black

// For each byte of the screen, its eight pixels (bit 7 leftmost).
using byte_to_pixels_table = std::array<std::array<std::uint32_t, 8>, 256>;

inline constexpr byte_to_pixels_table make_byte_to_pixels_table() {
    byte_to_pixels_table table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            table[byte][bit] = (byte & (0x80 >> bit)) ? lit_pixel : dark_pixel;
    return table;
}

inline constexpr byte_to_pixels_table byte_to_pixels = make_byte_to_pixels_table();

// Writes the 640 x 200 picture into pixels, row_pitch bytes from one line to the next.
inline void convert_screen_to_pixels(screen_picture picture, void* pixels, int row_pitch) {
    auto* line = static_cast<std::uint8_t*>(pixels);
    const std::uint8_t* source = picture.data();
    for (int y = 0; y < screen_height; ++y, line += row_pitch) {
        std::uint8_t* out = line;
        for (int x = 0; x < screen_row_bytes; ++x, out += sizeof(byte_to_pixels[0]))
            std::memcpy(out, byte_to_pixels[*source++].data(), sizeof(byte_to_pixels[0]));
    }
}
