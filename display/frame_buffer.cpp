// SPDX-License-Identifier: MIT
#include "display/frame_buffer.h"

#include <cstring>

#include "platform/front_end.h"
#include "platform/machine.h"

// Nothing in the game draws off the screen on purpose, but a stray coordinate must never
// write outside video memory: pixels beyond the screen are ignored and spans are cut at its
// edges. The left and right edges fall on byte boundaries, so cutting whole bytes is exact.

namespace {

constexpr int bytes_per_line = frame_buffer_bytes_per_line;
constexpr int odd_bank = frame_buffer_odd_bank;

const std::uint8_t left_span_masks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
const std::uint8_t right_span_masks[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

int line_offset(int y) {
    return frame_buffer_line_offset(y);
}

// From line y to line y + 1 without a multiplication.
int next_line_offset(int offset, int y) {
    return (y & 1) ? offset - odd_bank + bytes_per_line : offset + odd_bank;
}

int max_of(int a, int b) {
    return a > b ? a : b;
}
int min_of(int a, int b) {
    return a < b ? a : b;
}

enum class span_operation { pattern, invert };

// The whole bytes between a span's ends, eight at a time.
void invert_bytes(std::uint8_t* bytes, int count) {
    for (; count >= 8; count -= 8, bytes += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        word = ~word;
        std::memcpy(bytes, &word, 8);
    }
    for (; count > 0; --count, ++bytes) *bytes ^= 0xFF;
}

// Applies one operation to the pixels x1..x2 of every line y1..y2 (already on the screen).
void apply_span(int x1, int x2, int y1, int y2, span_operation operation, std::uint8_t value) {
    int first = x1 >> 3;
    int last = x2 >> 3;
    std::uint8_t first_mask = left_span_masks[x1 & 7];
    std::uint8_t last_mask = right_span_masks[x2 & 7];
    if (first == last) first_mask &= last_mask;
    int offset = line_offset(y1);
    for (int y = y1; y <= y2; ++y) {
        std::uint8_t* line = video_memory + offset;
        if (operation == span_operation::invert) {
            line[first] ^= first_mask;
            if (first != last) {
                invert_bytes(line + first + 1, last - first - 1);
                line[last] ^= last_mask;
            }
        } else {
            line[first] =
                static_cast<std::uint8_t>((line[first] & ~first_mask) | (value & first_mask));
            if (first != last) {
                if (last - first > 1) std::memset(line + first + 1, value, last - first - 1);
                line[last] =
                    static_cast<std::uint8_t>((line[last] & ~last_mask) | (value & last_mask));
            }
        }
        offset = next_line_offset(offset, y);
    }
}

// Cuts a rectangle to the screen; false when nothing of it is left.
bool clip_rect(int& x1, int& y1, int& x2, int& y2) {
    x1 = max_of(x1, 0);
    y1 = max_of(y1, 0);
    x2 = min_of(x2, screen_width - 1);
    y2 = min_of(y2, screen_height - 1);
    return x1 <= x2 && y1 <= y2;
}

}  // namespace

const std::uint8_t left_keep_masks[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
const std::uint8_t right_keep_masks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

pixel_location pixel_address(int x, int y) {
    // Off the screen: offset 0 with an empty mask, so writing through it changes nothing.
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return {0xB800, 0, 0};
    return {0xB800, static_cast<std::uint16_t>(line_offset(y) + (x >> 3)),
            static_cast<std::uint8_t>(0x80 >> (x & 7))};
}

void invert_pixel(int x, int y) {
    pixel_location at = pixel_address(x, y);
    video_memory[at.offset] ^= at.mask;
}

void draw_hline(int x1, int x2, int y, int pattern) {
    if (y < 0 || y >= screen_height) return;
    // The pattern is aligned to screen columns, so cutting the span leaves it unchanged.
    x1 = max_of(x1, 0);
    x2 = min_of(x2, screen_width - 1);
    if (x1 > x2) return;
    apply_span(x1, x2, y, y, span_operation::pattern, static_cast<std::uint8_t>(pattern));
}

void draw_vline(int y1, int y2, int x, int pattern) {
    if (x < 0 || x >= screen_width || y1 > y2) return;
    unsigned bits = static_cast<std::uint8_t>(pattern);
    if (y1 < 0) {
        // The pattern keeps its phase from the line's true start.
        int skipped = (-y1) & 7;
        bits = ((bits << skipped) | (bits >> (8 - skipped))) & 0xFF;
        y1 = 0;
    }
    y2 = min_of(y2, screen_height - 1);
    if (y1 > y2) return;
    pixel_location at = pixel_address(x, y1);
    int offset = at.offset;
    for (int y = y1; y <= y2; ++y) {
        if (bits & 0x80)
            video_memory[offset] |= at.mask;
        else
            video_memory[offset] &= static_cast<std::uint8_t>(~at.mask);
        bits = ((bits << 1) | (bits >> 7)) & 0xFF;
        offset = next_line_offset(offset, y);
    }
}

void draw_box(int x1, int y1, int x2, int y2, int pattern) {
    draw_hline(x1, x2, y1, pattern);
    draw_hline(x1, x2, y2, pattern);
    draw_vline(y1, y2, x1, pattern);
    draw_vline(y1, y2, x2, pattern);
}

void clear_rect(int x1, int y1, int x2, int y2) {
    if (!clip_rect(x1, y1, x2, y2)) return;
    apply_span(x1, x2, y1, y2, span_operation::pattern, 0);
}

void invert_rect(int x1, int y1, int x2, int y2) {
    if (!clip_rect(x1, y1, x2, y2)) return;
    apply_span(x1, x2, y1, y2, span_operation::invert, 0);
}

namespace {

constexpr int text_columns = 80;
constexpr int text_rows = 25;

// Cuts a block of text cells to the console grid; false when nothing is left.
bool clip_text_block(int& c1, int& r1, int& c2, int& r2) {
    c1 = max_of(c1, 0);
    r1 = max_of(r1, 0);
    c2 = min_of(c2, text_columns - 1);
    r2 = min_of(r2, text_rows - 1);
    return c1 <= c2 && r1 <= r2;
}

// One text row down is 320 bytes further in the same bank.
void copy_line_columns(int from_y, int to_y, int c1, int c2) {
    std::memmove(video_memory + line_offset(to_y) + c1, video_memory + line_offset(from_y) + c1,
                 static_cast<std::size_t>(c2 - c1 + 1));
}

}  // namespace

void scroll_text_up(int c1, int r1, int c2, int r2) {
    if (!clip_text_block(c1, r1, c2, r2)) return;
    for (int y = 8 * r1; y <= 8 * r2 - 1; ++y) copy_line_columns(y + 8, y, c1, c2);
    // The block's right column moves but is not cleared, so a frame line through it stays.
    clear_rect(8 * c1, 8 * r2, 8 * c2 - 1, 8 * r2 + 7);
}

void scroll_text_down(int c1, int r1, int c2, int r2) {
    if (!clip_text_block(c1, r1, c2, r2)) return;
    for (int y = 8 * r2 - 1; y >= 8 * r1; --y) copy_line_columns(y, y + 8, c1, c2);
    clear_rect(8 * c1, 8 * r1, 8 * c2 - 1, 8 * r1 + 7);
}

void blit_bitmap(int x, int y, const std::uint8_t* bitmap) {
    int width = bitmap[0];
    int height = bitmap[1];
    if (width == 0) return;
    int row_bytes = (width + 7) / 8;
    int shift = x & 7;          // x mod 8, also for a negative x
    int first_column = x >> 3;  // x div 8, rounded down
    int span_end = x + width;   // first pixel after the span
    int last_column = (span_end - 1) >> 3;
    // A narrow row that ends exactly on a byte boundary also ORs its pad bits into the next byte
    // (there are none unless it is shifted); wider rows drop pad bits past the span's last byte.
    if (width <= 8 && shift + width == 8) last_column = first_column + 1;
    std::uint8_t first_span = static_cast<std::uint8_t>(~left_keep_masks[shift]);
    // A span that ends on a byte boundary covers its last byte whole.
    std::uint8_t last_span =
        (span_end & 7) ? static_cast<std::uint8_t>(~right_keep_masks[span_end & 7]) : 0xFF;
    const std::uint8_t* row = bitmap + 2;
    for (int i = 0; i < height; ++i, row += row_bytes) {
        int line_y = y + i;
        if (line_y < 0 || line_y >= screen_height) continue;
        std::uint8_t* line = video_memory + line_offset(line_y);
        unsigned carry = 0;  // bits of the previous source byte shifted past its screen byte
        for (int column = first_column, k = 0; column <= last_column; ++column, ++k) {
            unsigned source = k < row_bytes ? row[k] : 0;
            unsigned bits = (carry | (source >> shift)) & 0xFF;
            carry = (source << (8 - shift)) & 0xFF;
            if (column < 0 || column >= bytes_per_line) continue;
            // Pixels of the span take the row's bits; the others keep their value ORed with
            // whatever pad bits fall on them (left of x nothing does).
            std::uint8_t span = 0xFF;
            if (column == first_column) span &= first_span;
            if (column == (span_end - 1) >> 3) span &= last_span;
            if (column > (span_end - 1) >> 3) span = 0;
            line[column] = static_cast<std::uint8_t>((line[column] & ~span) | bits);
        }
    }
}
