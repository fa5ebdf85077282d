// SPDX-License-Identifier: MIT
#include "display/frame_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

using screen_copy = std::array<std::uint8_t, video_memory_size>;

// Checks the drawing routines pixel by pixel against plain formulas. A test draws on a screen of
// known content, keeps a copy of video memory from before, runs the routine, and then compares the
// result with what each pixel should be, worked out from its coordinates and its old value.
// Backgrounds come in opposite pairs where a routine must both light and darken pixels. The copy
// holds all bytes of video memory, so comparing two copies also covers the bytes that show no
// pixel.
screen_copy snapshot() {
    screen_copy copy;
    std::memcpy(copy.data(), video_memory, copy.size());
    return copy;
}

// Finds a pixel in a copy by its own arithmetic, apart from the routines under test. Odd lines lie
// 0x2000 bytes above even ones, 80 bytes to a line: (17, 3) is at 0x2000 + 80 + 2 = 0x2052.
bool pixel_in(const screen_copy& screen, int x, int y) {
    int offset = 0x2000 * (y % 2) + 80 * (y / 2) + x / 8;
    // Bit 7 is the leftmost pixel of a byte, so x = 17 tests 0x80 >> 1 = 0x40.
    return (screen[offset] & (0x80 >> (x % 8))) != 0;
}

// A screen that is neither all dark nor all lit, so that kept and changed pixels differ.
void fill_checkered() {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) set_pixel(x, y, ((x * 7 + y * 3) % 5) < 2);
}

// Counts the pixels where the screen differs from expected(x, y, pixel before).
int mismatches(const screen_copy& before,
               const std::function<bool(int x, int y, bool old)>& expected) {
    // Wrong pixels are counted, not asserted one by one, so a bad drawing gives one failure with a
    // number instead of thousands of messages. Bytes outside the 640 x 200 pixels are not looked
    // at.
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            if (pixel(x, y) != expected(x, y, pixel_in(before, x, y))) ++wrong;
    return wrong;
}

// The bytes of video memory that hold no pixel (the gaps at the end of each bank).
bool gaps_untouched() {
    // A bank holds 100 lines of 80 bytes, 8000 = 0x1F40, and the 192 bytes up to the next bank
    // show nothing. The check is for zero, not for change, so it needs gaps that were zero before
    // the drawing.
    for (int offset = 0x1F40; offset < 0x2000; ++offset)
        if (video_memory[offset] != 0) return false;
    for (int offset = 0x3F40; offset < 0x4000; ++offset)
        if (video_memory[offset] != 0) return false;
    return true;
}

// Gives each test a machine of its own in graphics mode 6, 640 x 200 pixels in two colours.
class frame_buffer_test : public ::testing::Test {
  protected:
    // The machine member is built before this body runs, so the mode is set on a live machine.
    // Setting it also clears the screen, and tests that draw without filling first rely on that.
    frame_buffer_test() { bios_set_video_mode(6); }
    test_machine machine;
};

// The samples take in both corners and both banks. For (205, 198) the offset is 99 * 80 + 25 =
// 7945 = 0x1F09 and the mask 0x80 >> 5 = 0x04; for (639, 199) the odd line adds 0x2000.
TEST_F(frame_buffer_test, pixel_address_follows_the_bank_layout) {
    struct sample {
        int x, y;
        std::uint16_t offset;
        std::uint8_t mask;
    };
    for (sample s : {sample{0, 0, 0x0000, 0x80}, sample{17, 3, 0x2052, 0x40},
                     sample{639, 199, 0x3F3F, 0x01}, sample{205, 198, 0x1F09, 0x04}}) {
        pixel_location at = pixel_address(s.x, s.y);
        EXPECT_EQ(at.segment, 0xB800);
        EXPECT_EQ(at.offset, s.offset) << s.x << "," << s.y;
        EXPECT_EQ(at.mask, s.mask) << s.x << "," << s.y;
    }
}

// The first call must change the one pixel and leave the seven others in its byte. The second must
// bring back the whole of video memory, compared byte by byte.
TEST_F(frame_buffer_test, invert_pixel_changes_one_pixel_and_back) {
    fill_checkered();
    screen_copy before = snapshot();
    invert_pixel(301, 77);
    EXPECT_EQ(0, mismatches(before, [](int x, int y, bool old) {
                  return (x == 301 && y == 77) ? !old : old;
              }));
    invert_pixel(301, 77);
    EXPECT_EQ(before, snapshot());
}

// The pattern belongs to the columns, not to the start of the line: x = 205 is lit because 205 % 8
// = 5 picks bit 2 of 0x55. Counted from the start it would take bit 7 and be dark.
TEST_F(frame_buffer_test, dotted_horizontal_line_is_aligned_to_screen_columns) {
    // Over a dark screen only the lit bits of the pattern show, over a lit one only the dark bits,
    // so both runs are needed to see that the line replaces what was there.
    for (bool background : {false, true}) {
        fill_screen(background);
        screen_copy before = snapshot();
        draw_hline(205, 215, 61, 0x55);
        EXPECT_EQ(0, mismatches(before,
                                [](int x, int y, bool old) {
                                    if (y != 61 || x < 205 || x > 215) return old;
                                    return x % 2 == 1;
                                }))
            << "background " << background;
    }
}

// Here the pattern is counted from the top of the line, unlike that of a horizontal one. The eight
// pixels from y = 10 to 17 use bits 7 down to 0 once each.
TEST_F(frame_buffer_test, dotted_vertical_line_starts_with_bit_seven) {
    for (bool background : {false, true}) {
        fill_screen(background);
        screen_copy before = snapshot();
        // The two ends come first, then the fixed coordinate, then the pattern; draw_hline takes
        // its ends in x in the same way.
        draw_vline(10, 17, 100, 0x55);
        EXPECT_EQ(0, mismatches(before,
                                [](int x, int y, bool old) {
                                    if (x != 100 || y < 10 || y > 17) return old;
                                    return y % 2 == 1;  // 11, 13, 15, 17
                                }))
            << "background " << background;
    }
}

TEST_F(frame_buffer_test, vertical_pattern_rotates_across_more_than_eight_lines) {
    draw_vline(3, 22, 7, 0x81);  // lit, six dark, lit, lit, six dark, lit, ...
    // The 20 pixels take the pattern two and a half times, which lights y = 3, 10, 11, 18 and 19.
    // Going through the whole column also shows that nothing is drawn past either end.
    for (int y = 0; y < 200; ++y) {
        bool lit = y >= 3 && y <= 22 && ((y - 3) % 8 == 0 || (y - 3) % 8 == 7);
        EXPECT_EQ(pixel(7, y), lit) << y;
    }
}

// Ends in the wrong order are not swapped: 17 to 10 is an empty line.
TEST_F(frame_buffer_test, vertical_line_with_start_below_end_draws_nothing) {
    fill_checkered();
    screen_copy before = snapshot();
    draw_vline(17, 10, 100, 0xFF);
    EXPECT_EQ(before, snapshot());
}

// The span starts and ends inside a byte: pixels 3 to 7 and 632 to 637 are partial, with bytes 1
// to 78 whole between them. Pixels 0 to 2, 638 and 639 must keep their old value.
TEST_F(frame_buffer_test, long_horizontal_line_sets_whole_bytes_to_the_pattern) {
    fill_checkered();
    screen_copy before = snapshot();
    draw_hline(3, 637, 120, 0x0F0F);  // only the low byte counts
    EXPECT_EQ(0, mismatches(before, [](int x, int y, bool old) {
                  if (y != 120 || x < 3 || x > 637) return old;
                  return x % 8 >= 4;
              }));
}

// Spans whose both ends fall in one byte keep the byte's other pixels.
TEST_F(frame_buffer_test, spans_within_one_byte_change_only_their_pixels) {
    // One drawing call and its effect: inside gives the expected value of a covered pixel from its
    // old one, and y1 to y2 are the lines covered, both included.
    struct span_case {
        const char* name;
        std::function<void()> draw;
        std::function<bool(bool old)> inside;
        int y1, y2;
    };
    // Pixels 42 to 45 are the middle four of byte 5, mask 0x3C, so there is no whole byte between
    // the ends and both edge masks apply to the same byte. The rectangles also run over four
    // lines, which alternate between the banks.
    const span_case cases[] = {
        {"hline solid", [] { draw_hline(42, 45, 30, 0xFF); }, [](bool) { return true; }, 30, 30},
        {"hline dark", [] { draw_hline(42, 45, 30, 0x00); }, [](bool) { return false; }, 30, 30},
        {"clear_rect", [] { clear_rect(42, 30, 45, 33); }, [](bool) { return false; }, 30, 33},
        {"invert_rect", [] { invert_rect(42, 30, 45, 33); }, [](bool old) { return !old; }, 30, 33},
    };
    for (const span_case& c : cases) {
        for (bool background : {false, true}) {
            fill_checkered();
            // The second run starts from the negative of the first, so each pixel is tried both
            // dark and lit. The copy is taken after this, which makes the negative the starting
            // point.
            if (background) invert_rect(0, 0, 639, 199);
            screen_copy before = snapshot();
            c.draw();
            EXPECT_EQ(0, mismatches(before,
                                    [&](int x, int y, bool old) {
                                        bool covered = x >= 42 && x <= 45 && y >= c.y1 && y <= c.y2;
                                        return covered ? c.inside(old) : old;
                                    }))
                << c.name;
        }
    }
}

// The rectangles overlap at x = 100 to 250, y = 50 to 60. Those pixels are cleared first and then
// inverted, so they end up lit whatever they were.
TEST_F(frame_buffer_test, rectangles_cover_exactly_their_pixels) {
    fill_checkered();
    screen_copy before = snapshot();
    clear_rect(13, 7, 250, 60);
    invert_rect(100, 50, 420, 151);
    EXPECT_EQ(0, mismatches(before, [](int x, int y, bool old) {
                  // The steps follow the order of the calls above; inverting before clearing would
                  // leave the overlap dark.
                  bool value = (x >= 13 && x <= 250 && y >= 7 && y <= 60) ? false : old;
                  if (x >= 100 && x <= 420 && y >= 50 && y <= 151) value = !value;
                  return value;
              }));
}

TEST_F(frame_buffer_test, invert_rect_twice_restores_the_screen) {
    fill_checkered();
    screen_copy before = snapshot();
    invert_rect(5, 3, 634, 196);
    // Without this an invert_rect that did nothing would pass the test.
    EXPECT_NE(before, snapshot());
    invert_rect(5, 3, 634, 196);
    EXPECT_EQ(before, snapshot());
}

TEST_F(frame_buffer_test, box_is_the_outline_only) {
    fill_checkered();
    screen_copy before = snapshot();
    draw_box(20, 40, 60, 45, 0xFF);
    EXPECT_EQ(0, mismatches(before, [](int x, int y, bool old) {
                  bool on_edge = ((y == 40 || y == 45) && x >= 20 && x <= 60) ||
                                 ((x == 20 || x == 60) && y >= 40 && y <= 45);
                  return on_edge ? true : old;
              }));
}

TEST_F(frame_buffer_test, box_corners_take_the_vertical_pattern_drawn_last) {
    draw_box(16, 10, 31, 17, 0x55);
    // The vertical lines start with bit 7 of 0x55 (dark) at the top and end with bit 0 (lit).
    EXPECT_FALSE(pixel(16, 10));
    // This corner and the one at (16, 17) show the order of drawing. The horizontal line alone
    // would light x = 31, an odd column, and leave x = 16 dark; the vertical lines turn both
    // round.
    EXPECT_FALSE(pixel(31, 10));
    EXPECT_TRUE(pixel(16, 17));
    EXPECT_TRUE(pixel(31, 17));
    EXPECT_TRUE(pixel(17, 10));  // odd x of the top line
    EXPECT_FALSE(pixel(18, 17));
}

// One position and background for the narrow bitmap, with the outcome written out pixel by pixel.
struct blit_case {
    int x;
    bool background;
    std::vector<int> lit;  // pixels 0 to 15 of the line that end up lit
};

TEST_F(frame_buffer_test, narrow_bitmap_lays_its_pad_bits_over_the_screen) {
    // A bitmap is its width in pixels, its height, and then the rows, each filled up to whole
    // bytes. 0x67 is 011001 for the six pixels, followed by the pad bits 11.
    const std::uint8_t glyph[] = {6, 1, 0x67};
    // At x = 0 the row lights 1, 2 and 5, and the pad bits 6 and 7. At x = 1 the first pad bit
    // lights 7, but the second does not reach 8; at x = 2 they light 8 and 9. Over a lit screen
    // the row's zeros darken their pixels.
    const blit_case cases[] = {
        {0, false, {1, 2, 5, 6, 7}}, {0, true, {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {1, false, {2, 3, 6, 7}},    {1, true, {0, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {2, false, {3, 4, 7, 8, 9}}, {2, true, {0, 1, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const blit_case& c : cases) {
        fill_screen(c.background);
        screen_copy before = snapshot();
        blit_bitmap(c.x, 33, glyph);
        EXPECT_EQ(0, mismatches(before,
                                [&](int x, int y, bool old) {
                                    // Pixels from 16 on are outside the listed range and must stay
                                    // as they were.
                                    if (y != 33 || x > 15) return old;
                                    for (int lit : c.lit)
                                        if (lit == x) return true;
                                    return false;
                                }))
            << "x " << c.x << " background " << c.background;
    }
}

TEST_F(frame_buffer_test, twelve_pixel_row_writes_three_bytes_with_pad_bits_ored) {
    // Row bits 1010 1100 0011, pad bits 1010.
    const std::uint8_t row[] = {12, 1, 0xAC, 0x3A};
    const int row_bits[12] = {1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    const int pad_bits[4] = {1, 0, 1, 0};
    // The pad bits 1010 are mixed, so the screen and its negative together show that a 1 lights a
    // pixel and a 0 leaves it alone.
    for (bool inverted : {false, true}) {
        fill_checkered();
        if (inverted) invert_rect(0, 0, 639, 199);
        screen_copy before = snapshot();
        // From x = 5 the row covers pixels 5 to 16 and ends in the first pixel of byte 2, so the
        // pad bits fall on 17 to 20 of a byte that is written anyway.
        blit_bitmap(5, 140, row);
        EXPECT_EQ(0, mismatches(before,
                                [&](int x, int y, bool old) {
                                    if (y != 140) return old;
                                    if (x >= 5 && x <= 16) return row_bits[x - 5] == 1;
                                    if (x >= 17 && x <= 20) return old || pad_bits[x - 17] == 1;
                                    return old;
                                }))
            << "inverted " << inverted;
        // At x = 4 the span ends on a byte boundary: the pad bits would fall on pixels 16 to 19
        // in a byte that is not written, and are dropped.
        before = snapshot();
        blit_bitmap(4, 150, row);
        EXPECT_EQ(0, mismatches(before,
                                [&](int x, int y, bool old) {
                                    if (y != 150) return old;
                                    if (x >= 4 && x <= 15) return row_bits[x - 4] == 1;
                                    return old;
                                }))
            << "inverted " << inverted;
    }
}

TEST_F(frame_buffer_test, wide_aligned_bitmap_is_a_plain_copy_and_drops_nothing_else) {
    std::uint8_t picture[2 + 3 * 4];
    picture[0] = 24;
    picture[1] = 4;
    // The twelve values run from 0x03 to 0xBE and all differ, so a swapped byte or row shows.
    for (int i = 0; i < 12; ++i) picture[2 + i] = static_cast<std::uint8_t>(0x11 * i + 3);
    fill_checkered();
    screen_copy before = snapshot();
    blit_bitmap(48, 101, picture);
    EXPECT_EQ(0, mismatches(before, [&](int x, int y, bool old) {
                  if (x < 48 || x > 71 || y < 101 || y > 104) return old;
                  std::uint8_t byte = picture[2 + (y - 101) * 3 + (x - 48) / 8];
                  // As 48 is a multiple of 8, screen bits and picture bits line up. Pixel (57,
                  // 102) is in picture[6] = 0x47, bit 0x40, and so is lit.
                  return (byte & (0x80 >> (x % 8))) != 0;
              }));
}

TEST_F(frame_buffer_test, bitmap_rows_continue_across_banks) {
    const std::uint8_t block[] = {4, 3, 0xF0, 0x90, 0xF0};
    blit_bitmap(9, 7, block);
    for (int y = 6; y <= 10; ++y)
        for (int x = 8; x <= 14; ++x) {
            bool lit = x >= 9 && x <= 12 && y >= 7 && y <= 9 && (y != 8 || x == 9 || x == 12);
            EXPECT_EQ(pixel(x, y), lit) << x << "," << y;
        }
}

// Fills each text cell of the screen with its own byte value.
void fill_text_cells() {
    // A step of one text row adds 17 and one of a column adds 3, so a shifted block cannot look
    // unmoved. Values past 255 wrap: the largest sum, 653, is stored as 141.
    for (int y = 0; y < 200; ++y)
        for (int column = 0; column < 80; ++column)
            video_memory[0x2000 * (y % 2) + 80 * (y / 2) + column] =
                static_cast<std::uint8_t>(column * 3 + (y / 8) * 17 + y % 8 + 1);
}

// Same address rule as pixel_in, but for a whole byte, which is one pixel line of a text cell.
std::uint8_t cell_byte(const screen_copy& screen, int column, int y) {
    return screen[0x2000 * (y % 2) + 80 * (y / 2) + column];
}

// The arguments are left column, top row, right column, bottom row, all in text cells. Each row of
// the block takes the content of the one below, eight pixel lines down.
TEST_F(frame_buffer_test, scroll_up_moves_the_block_and_clears_its_last_row) {
    fill_text_cells();
    screen_copy before = snapshot();
    scroll_text_up(3, 10, 9, 14);
    screen_copy after = snapshot();
    for (int y = 0; y < 200; ++y)
        for (int column = 0; column < 80; ++column) {
            std::uint8_t expected = cell_byte(before, column, y);
            int row = y / 8;
            if (column >= 3 && column <= 9 && row >= 10 && row <= 14) {
                if (row < 14)
                    expected = cell_byte(before, column, y + 8);
                else if (column < 9)
                    expected = 0;
                else
                    expected = cell_byte(before, column, y);  // column 9 of row 14 moves nowhere
            }
            // ASSERT ends the test at the first wrong byte, which keeps one misplaced block from
            // printing hundreds of failures.
            ASSERT_EQ(cell_byte(after, column, y), expected) << column << "," << y;
        }
}

// Going up loses row 10, and going down moves rows 10 to 13 back to 11 to 14, so only row 10
// differs in the end.
TEST_F(frame_buffer_test, scroll_up_then_down_restores_all_but_the_first_row) {
    fill_text_cells();
    screen_copy before = snapshot();
    scroll_text_up(3, 10, 9, 14);
    scroll_text_down(3, 10, 9, 14);
    screen_copy after = snapshot();
    for (int y = 0; y < 200; ++y)
        for (int column = 0; column < 80; ++column) {
            std::uint8_t expected = cell_byte(before, column, y);
            if (y / 8 == 10 && column >= 3 && column <= 8) expected = 0;
            // Column 9 of row 10 is not cleared: it keeps what row 11 moved into it.
            if (y / 8 == 10 && column == 9) expected = cell_byte(before, column, y + 8);
            ASSERT_EQ(cell_byte(after, column, y), expected) << column << "," << y;
        }
}

TEST_F(frame_buffer_test, coordinates_off_the_screen_are_cut_at_its_edges) {
    fill_screen(false);
    // The order of the calls matters for the picture expected below: the lines are drawn first,
    // clear_rect then cuts their common corner away, and the first bitmap lights part of it again.
    draw_hline(-50, 700, 199, 0xFF);
    draw_vline(-3, 400, 639, 0xFF);
    invert_rect(-10, -10, 3, 1);
    clear_rect(630, 190, 900, 900);
    // Single pixels and lines wholly outside are dropped, not moved to the nearest edge.
    invert_pixel(-1, 5);
    invert_pixel(640, 5);
    invert_pixel(5, 200);
    draw_hline(0, 10, -1, 0xFF);
    draw_vline(0, 10, -1, 0xFF);
    const std::uint8_t wide[] = {16, 2, 0xFF, 0xFF, 0xFF, 0xFF};
    blit_bitmap(632, 198, wide);  // only its left half is on the screen
    blit_bitmap(-8, -1, wide);    // only the right half of its second row
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            // The terms are what is left of the bottom line, of the right column, of the inverted
            // corner, and of the two bitmaps, in that order.
            bool lit = (y == 199 && x < 630) || (x == 639 && y < 190) || (x <= 3 && y <= 1) ||
                       (y == 0 && x < 8) || (x >= 632 && y >= 198);
            ASSERT_EQ(pixel(x, y), lit) << x << "," << y;
        }
    EXPECT_TRUE(gaps_untouched());
}

TEST_F(frame_buffer_test, vertical_line_cut_at_the_top_keeps_its_pattern_phase) {
    // A pattern restarted at the screen edge would give y = 0 bit 7, which is dark, and turn every
    // pixel of the line round.
    draw_vline(-3, 8, 50, 0x55);
    // Pixel -3 takes bit 7, so y = 0 takes bit 4 (lit), y = 1 bit 3 (dark), and so on.
    for (int y = 0; y <= 8; ++y) EXPECT_EQ(pixel(50, y), y % 2 == 0) << y;
    EXPECT_FALSE(pixel(50, 9));
}

}  // namespace
