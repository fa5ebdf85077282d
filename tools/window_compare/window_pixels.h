// SPDX-License-Identifier: MIT
// Reading back what a window of the game shows, for the window tests and the benchmark: the
// expected 640 x 200 screen comes from a headless screenshot (PBM), and every device pixel of
// the window must be its screen pixel at a given block size, centred on black.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

struct one_bit_picture {
    int width = 0, height = 0;
    std::vector<bool> lit;  // row by row
    bool at(int x, int y) const { return lit[static_cast<std::size_t>(y) * width + x]; }
};

// A P4 PBM file, where a 1 bit is black; nothing when it cannot be read.
inline std::optional<one_bit_picture> read_pbm(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    one_bit_picture picture;
    in >> magic >> picture.width >> picture.height;
    in.get();
    if (!in || magic != "P4" || picture.width <= 0 || picture.height <= 0) return std::nullopt;
    const int row_bytes = (picture.width + 7) / 8;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(row_bytes) * picture.height);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return std::nullopt;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.lit.push_back(!(bytes[y * row_bytes + x / 8] & (0x80 >> (x % 8))));
    return picture;
}

// Empty when image shows screen with each screen pixel a block of across x down device
// pixels, the picture centred and everything around it black; otherwise what differs (with
// stop_at_first, only where it first differs).
inline std::string compare_window_image(XImage* image, const one_bit_picture& screen, int across,
                                        int down, bool stop_at_first = false) {
    const int left = (image->width - screen.width * across) / 2;
    const int top = (image->height - screen.height * down) / 2;
    long wrong = 0, wrong_border = 0;
    std::string first;
    for (int y = 0; y < image->height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int x = 0; x < image->width; ++x) {
            const unsigned long colour = (direct ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFF;
            const int sx = x - left, sy = y - top;
            const bool inside =
                sx >= 0 && sy >= 0 && sx < screen.width * across && sy < screen.height * down;
            const unsigned long expected =
                inside && screen.at(sx / across, sy / down) ? 0xFFFFFF : 0;
            if (colour == expected) continue;
            ++(inside ? wrong : wrong_border);
            if (first.empty())
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (stop_at_first) return first;
        }
    }
    if (wrong == 0 && wrong_border == 0) return {};
    return std::to_string(wrong) + " pixels of the picture and " + std::to_string(wrong_border) +
           " of the black border differ, " + first;
}
