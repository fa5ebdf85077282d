// SPDX-License-Identifier: MIT
// Drawing straight into the CGA mode-6 frame buffer.
#pragma once

#include <cstdint>

struct pixel_location {
    std::uint16_t segment;  // always 0xB800
    std::uint16_t offset;   // byte within video_memory
    std::uint8_t mask;      // 0x80 >> (x mod 8)
};

extern const std::uint8_t left_keep_masks[8];
extern const std::uint8_t right_keep_masks[8];

pixel_location pixel_address(int x, int y);
void invert_pixel(int x, int y);
void draw_hline(int x1, int x2, int y, int pattern);
void draw_vline(int y1, int y2, int x, int pattern);
void draw_box(int x1, int y1, int x2, int y2, int pattern);
void clear_rect(int x1, int y1, int x2, int y2);
void invert_rect(int x1, int y1, int x2, int y2);
void scroll_text_up(int c1, int r1, int c2, int r2);
void scroll_text_down(int c1, int r1, int c2, int r2);
void blit_bitmap(int x, int y, const std::uint8_t* bitmap);
