// SPDX-License-Identifier: MIT
#include "display/board.h"

#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "display/views.h"
#include "kanji/kanji.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/machine.h"

// Draws the play screen straight into video memory and marks the current cell by inverting pixels.
// compute_board_layout turns the puzzle's size and clue sides into the four edge coordinates
// below, and the grid, clue, cell and cursor code derives its positions from them, so it must run
// before any of that drawing. draw_board then paints the whole screen, while draw_cell and
// toggle_cursor make small changes on top of it. Cells are overwritten through masks, but the
// cursor is XORed, so the caller has to keep its on and off calls paired.
std::int16_t board_left;
std::int16_t board_right;
// The edges are not symmetrical. board_left and board_right are the frame lines themselves, so
// cells start at board_left + 1. board_top is the first pixel row of the top cells, with its frame
// line at board_top - 1, and the bottom frame line is at board_bottom - 1.
std::int16_t board_top;
std::int16_t board_bottom;

// Indexed by cell state, then by patch row. Each row holds nine pixels in the high bits of 16,
// ready to be shifted right to the cell's position within its byte.
const std::uint16_t cell_patterns[3][5] = {
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000},  // blank
    {0x0000, 0x0800, 0x1C00, 0x0800, 0x0000},  // dot: a plus sign on the patch's centre
    {0xFF80, 0xFF80, 0xFF80, 0xFF80, 0xFF80},  // filled
};

// Indexed by x & 7. The nine zero bits are the patch's own pixels and the ones are neighbours to
// preserve. Nine pixels shifted by at most seven fill 16 bits, so two bytes are enough at any
// position.
const std::uint16_t cell_keep_masks[8] = {0x007F, 0x803F, 0xC01F, 0xE00F,
                                          0xF007, 0xF803, 0xFC01, 0xFE00};
// The exact complements of cell_keep_masks: all nine patch pixels, for the cursor's top and bottom
// rows.
const std::uint16_t cursor_span_masks[8] = {0xFF80, 0x7FC0, 0x3FE0, 0x1FF0,
                                            0x0FF8, 0x07FC, 0x03FE, 0x01FF};
// Only the first and ninth patch pixels, for the cursor's sides.
const std::uint16_t cursor_edge_masks[8] = {0x8080, 0x4040, 0x2020, 0x1010,
                                            0x0808, 0x0404, 0x0202, 0x0101};

// Glyphs 0 to 19 are six pixels wide by their header and light a seventh column through pad
// bit 0x02; glyphs 20 to 29 are the narrow digits of numbers from 20 up.
const std::uint8_t digit_glyphs[30 * 7] = {
    6, 5, 0x3C, 0x66, 0x66, 0x66, 0x3C,  // 0
    6, 5, 0x18, 0x38, 0x18, 0x18, 0x18,  // 1
    6, 5, 0x3C, 0x66, 0x0C, 0x18, 0x7E,  // 2
    6, 5, 0x7C, 0x06, 0x3C, 0x06, 0x7C,  // 3
    6, 5, 0x1C, 0x2C, 0x4C, 0xFE, 0x0C,  // 4
    6, 5, 0x7C, 0x60, 0x7C, 0x06, 0x7C,  // 5
    6, 5, 0x3C, 0x60, 0x7C, 0x66, 0x3C,  // 6
    6, 5, 0x7E, 0x06, 0x0C, 0x18, 0x18,  // 7
    6, 5, 0x3C, 0x66, 0x3C, 0x66, 0x3C,  // 8
    6, 5, 0x3C, 0x66, 0x3E, 0x06, 0x3C,  // 9
    6, 5, 0x9C, 0xB6, 0xB6, 0xB6, 0x9C,  // 10
    6, 5, 0x66, 0x66, 0x66, 0x66, 0x66,  // 11
    6, 5, 0x9C, 0xA6, 0x8C, 0x98, 0xBE,  // 12
    6, 5, 0xBC, 0x86, 0x9C, 0x86, 0xBC,  // 13
    6, 5, 0x86, 0x8E, 0x96, 0xBE, 0x86,  // 14
    6, 5, 0xBC, 0xB0, 0xBC, 0x86, 0xBC,  // 15
    6, 5, 0x9C, 0xB0, 0xBC, 0xB6, 0x9C,  // 16
    6, 5, 0xBE, 0x86, 0x8C, 0x98, 0x98,  // 17
    6, 5, 0x9C, 0xB6, 0x9C, 0xB6, 0x9C,  // 18
    6, 5, 0x9C, 0xB6, 0x9E, 0x86, 0x9C,  // 19
    3, 5, 0xE0, 0xA0, 0xA0, 0xA0, 0xE0,  // narrow 0
    3, 5, 0x20, 0x20, 0x20, 0x20, 0x20,  // narrow 1
    3, 5, 0xE0, 0x20, 0xE0, 0x80, 0xE0,  // narrow 2
    3, 5, 0xE0, 0x20, 0xE0, 0x20, 0xE0,  // narrow 3
    3, 5, 0xA0, 0xA0, 0xE0, 0x20, 0x20,  // narrow 4
    3, 5, 0xE0, 0x80, 0xE0, 0x20, 0xE0,  // narrow 5
    3, 5, 0xE0, 0x80, 0xE0, 0xA0, 0xE0,  // narrow 6
    3, 5, 0xE0, 0xA0, 0xA0, 0x20, 0x20,  // narrow 7
    3, 5, 0xE0, 0xA0, 0xE0, 0xA0, 0xE0,  // narrow 8
    3, 5, 0xE0, 0xA0, 0xE0, 0x20, 0xE0,  // narrow 9
};

namespace {

// One less than cell_height, as the sixth pixel row of each cell belongs to the grid line.
constexpr int patch_rows = 5;
// Serves both as the index of narrow digit 0 and as the lowest value drawn with narrow digits.
constexpr int first_narrow_glyph = 20;
// Width, height and five pixel rows, the layout blit_bitmap reads.
constexpr int glyph_bytes = 7;

// A hand-edited configuration may hold any number: only 1 puts the row clues on the right and
// only 1 puts the column clues below, for the layout, the clues and the cursor alike.
bool row_clues_on_right() {
    return number_side_x == 1;
}
bool col_clues_below() {
    return number_side_y == 1;
}

// Entries of a clue list before its first 0, at most limit (never past the 20 bytes).
int clue_list_length(const std::uint8_t* clues, int limit) {
    limit = bounded(limit, max_clues);
    // The limit is tested before the byte is read, so a full list without a closing 0 ends at
    // limit.
    int length = 0;
    while (length < limit && clues[length] != 0) ++length;
    return length;
}

int line_offset(int y) {
    return frame_buffer_line_offset(y);
}

// The two frame-buffer bytes from the one holding pixel (x, y), high halves on the first;
// bytes off the screen are skipped.
std::uint8_t* two_bytes_at(int x, int y, int which) {
    // The shift rounds down where a division would round toward zero: x = -3 gives column -1,
    // which is skipped, and the second byte is then column 0.
    int column = (x >> 3) + which;
    if (y < 0 || y >= screen_height || column < 0 || column >= 80) return nullptr;
    return video_memory + line_offset(y) + column;
}

// Replaces the pixels whose keep bit is 0 and leaves the rest. At shift 3 a filled row has keep
// 0xE00F and bits 0x1FF0: the first byte takes the high halves 0xE0 and 0x1F, the second 0x0F and
// 0xF0.
void write_patch_row(int x, int y, std::uint16_t keep, std::uint16_t bits) {
    for (int which = 0; which < 2; ++which) {
        std::uint8_t* byte = two_bytes_at(x, y, which);
        int half = which == 0 ? 8 : 0;
        if (byte) *byte = static_cast<std::uint8_t>((*byte & (keep >> half)) | (bits >> half));
    }
}

// XOR makes a second call with the same arguments restore the bytes.
void invert_two_bytes(int x, int y, std::uint16_t mask) {
    for (int which = 0; which < 2; ++which) {
        std::uint8_t* byte = two_bytes_at(x, y, which);
        int half = which == 0 ? 8 : 0;
        if (byte) *byte = static_cast<std::uint8_t>(*byte ^ (mask >> half));
    }
}

// Lets toggle_cursor pass guide coordinates that run past the screen's edges.
void invert_on_screen(int x, int y) {
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return;
    invert_pixel(x, y);
}

void draw_hint() {
    // The hint goes out through a copy that is surely terminated within its 100 bytes.
    char hint[hint_size];
    int length = 0;
    while (length < hint_size - 1 && hint_text[length] != '\0') {
        hint[length] = hint_text[length];
        ++length;
    }
    hint[length] = '\0';
    if (length > 0) {
        draw_text(0, 25, 5, hint);
    } else {
        set_text_cursor(0, 5);
        console_write("No hint.");
    }
}

void draw_grid() {
    int columns = columns_in_use();
    int rows = rows_in_use();
    int top_line = board_top - 1;
    int bottom_line = board_bottom - 1;
    for (int k = 0; k < columns; ++k)
        draw_vline(top_line, bottom_line, board_left + cell_width * k, k % 5 == 0 ? 0xFF : 0x55);
    for (int k = 1; k <= rows; ++k)
        draw_hline(board_left + 1, board_right, board_top + cell_height * k - 1,
                   k % 5 == 0 ? 0xFF : 0x55);
    // The dotted horizontal lines crossed the solid verticals; draw those once more.
    for (int k = 0; k < columns; k += 5)
        draw_vline(top_line, bottom_line, board_left + cell_width * k, 0xFF);
    // The frame goes last so that it is solid whatever the size. With 12 rows, the loop above drew
    // the bottom line dotted, since 12 is not a multiple of 5.
    draw_hline(board_left, board_right, top_line, 0xFF);
    draw_hline(board_left, board_right, bottom_line, 0xFF);
    draw_vline(top_line, bottom_line, board_right, 0xFF);
}

}  // namespace

// Centres the grid together with its clue slots, then moves the grid's origin to make room for
// clues on the left or above. Call it again whenever the puzzle's size, slot counts or clue sides
// change, because the drawing code only reads the stored edges.
void compute_board_layout() {
    // With 20 columns and 5 slots: (439 - 250) / 2 = 94, plus 205 and 50, gives 349, and
    // board_right becomes 549.
    int left =
        (439 - cell_width * (col_count + row_clue_slots)) / 2 + 205 + cell_width * row_clue_slots;
    // Takes back the room left for the slots and one pixel more: 349 becomes 298 in the same
    // example.
    if (row_clues_on_right()) left -= cell_width * row_clue_slots + 1;
    int top;
    if (col_clues_below())
        top = (screen_bottom - cell_height * (row_count + col_clue_slots)) / 2 + 1;
    else
        top = (screen_bottom - cell_height * (row_count + col_clue_slots)) / 2 +
              cell_height * col_clue_slots + 2;
    board_left = static_cast<std::int16_t>(left);
    board_right = static_cast<std::int16_t>(left + cell_width * col_count);
    board_top = static_cast<std::int16_t>(top);
    board_bottom = static_cast<std::int16_t>(top + cell_height * row_count);
}

void draw_board() {
    // Setting the mode also clears the screen, so it has to come before anything is drawn.
    set_video_mode(6);
    draw_title();
    console_printf("\nfile:%.12s", puzzle_path);
    draw_hint();
    // The grid must precede the cells, because draw_cell darkens parts of its solid lines. The
    // cursor is not drawn here, so it counts as off afterwards.
    draw_grid();
    int rows = rows_in_use();
    int columns = columns_in_use();
    for (int row = 0; row < rows; ++row) draw_row_clues(row);
    for (int column = 0; column < columns; ++column) draw_col_clues(column);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            draw_cell(column, row, board_cells[row * board_stride + column]);
}

// Overwrites the nine by five patch, including any cursor frame inverted there. Turn the cursor
// off before redrawing its cell and on again after, or the next toggle leaves a stray frame.
void draw_cell(int column, int row, int state) {
    if (state < 0 || state > 2) state = cell_blank;  // a stray byte shows as blank
    // Lines take 0x00 beside a filled cell and 0xFF otherwise, so clearing a cell also brings its
    // line segments back.
    int pattern = state == cell_filled ? 0x00 : 0xFF;
    int x = board_left + cell_width * column + 1;
    int y = board_top + cell_height * row;
    // A solid fifth line shows dark beside a filled cell to its right or below it.
    if (column > 0 && column % 5 == 0) draw_vline(y, y + patch_rows - 1, x - 1, pattern);
    if (row > 0 && row % 5 == 0) draw_hline(x, x + 8, y - 1, pattern);

    int shift = x & 7;
    std::uint16_t keep = cell_keep_masks[shift];
    const std::uint16_t* rows_of_state = cell_patterns[state];
    for (int i = 0; i < patch_rows; ++i)
        write_patch_row(x, y + i, keep, static_cast<std::uint16_t>(rows_of_state[i] >> shift));
}

// Inverts the cell's frame and the guides around its row's and column's clue areas. Calling it
// twice with the same cell and an unchanged layout restores the screen.
void toggle_cursor(int column, int row) {
    int y0 = board_top + cell_height * row - 1;
    int y1 = y0 + cell_height;
    int x0 = board_left + cell_width * column;
    int x1 = x0 + cell_width;

    if (row_clues_on_right()) {
        // Ten pixels past the start of the last slot: with 5 slots that clue starts at board_right
        // + 44 and this line stands at board_right + 54.
        int xb = board_right + cell_width * row_clue_slots + 4;
        for (int y = y0; y <= y1; ++y) invert_on_screen(xb, y);
        for (int x = board_right + 1; x < xb; x += 2) {
            invert_on_screen(x, y0);
            invert_on_screen(x, y1);
        }
    } else {
        int xb = board_left - cell_width * row_clue_slots - 2;
        for (int y = y0; y <= y1; ++y) invert_on_screen(xb, y);
        for (int x = xb + 2; x < board_left; x += 2) {
            invert_on_screen(x, y0);
            invert_on_screen(x, y1);
        }
    }

    if (col_clues_below()) {
        int yb = board_bottom + cell_height * col_clue_slots + 1;
        if (yb < screen_height)
            for (int x = x0; x <= x1; ++x) invert_on_screen(x, yb);
        for (int y = board_bottom; y <= board_bottom + cell_height * col_clue_slots; y += 2) {
            invert_on_screen(x0, y);
            invert_on_screen(x1, y);
        }
    } else {
        // Two pixel rows above the highest slot: with 4 slots its clue starts at board_top - 25
        // and this line is at board_top - 27.
        int yb = board_top - cell_height * col_clue_slots - 3;
        if (yb >= 0)
            for (int x = x0; x <= x1; ++x) invert_on_screen(x, yb);
        for (int y = yb + 1; y <= board_top - 2; y += 2) {
            invert_on_screen(x0, y);
            invert_on_screen(x1, y);
        }
    }

    // The cell's frame: whole top and bottom patch rows, first and ninth pixel between.
    int x = x0 + 1;
    int y = board_top + cell_height * row;
    int shift = x & 7;
    for (int i = 0; i < patch_rows; ++i) {
        std::uint16_t mask =
            (i == 0 || i == patch_rows - 1) ? cursor_span_masks[shift] : cursor_edge_masks[shift];
        invert_two_bytes(x, y + i, mask);
    }
}

// Draws a row's clues without erasing old ones. An empty list draws nothing.
void draw_row_clues(int row) {
    if (row < 0 || row >= max_rows) return;
    const std::uint8_t* clues = row_clues + row * max_clues;
    int count = clue_list_length(clues, max_clues);
    int y = board_top + cell_height * row;
    for (int k = 0; k < count; ++k) {
        // On the left the list is aligned to the board, so short lists leave their far slots
        // empty. Three clues with board_left 300 start at 271, 281 and 291.
        int x = row_clues_on_right() ? board_right + 4 + cell_width * k
                                     : board_left - cell_width * (count - k) + 1;
        draw_clue_number(x, y, clues[k]);
    }
}

void draw_col_clues(int column) {
    if (column < 0 || column >= max_columns) return;
    const std::uint8_t* clues = col_clues + column * max_clues;
    int count = clue_list_length(clues, max_clues);
    int x = board_left + cell_width * column + 2;
    for (int k = 0; k < count; ++k) {
        // Above the board the last clue sits nearest the grid, starting at board_top - 7; below
        // it, the first clue does.
        int y = col_clues_below() ? board_bottom + 1 + cell_height * k
                                  : board_top - cell_height * (count - k) - 1;
        draw_clue_number(x, y, clues[k]);
    }
}

// Values up to 19 have a single glyph each; larger ones are composed of narrow digits. Negative
// values draw nothing.
void draw_clue_number(int x, int y, int value) {
    if (value < 0) return;
    if (value < first_narrow_glyph) {
        blit_bitmap(x, y, digit_glyphs + glyph_bytes * value);
        return;
    }
    char digits[12];
    int count = 0;
    // Digits come out lowest first, as numbers rather than characters, so the next loop runs
    // backwards: 25 is stored as 5, 2 and drawn as glyph 22 at x and glyph 25 at x + 4.
    for (int rest = value; rest > 0 && count < 12; rest /= 10) digits[count++] = rest % 10;
    for (int i = count - 1; i >= 0; --i, x += 4)
        blit_bitmap(x, y, digit_glyphs + glyph_bytes * (first_narrow_glyph + digits[i]));
}

// Row clue total minus column clue total. Each filled cell counts once in its row and once in its
// column, so a solvable puzzle gives 0, though 0 alone does not prove it solvable.
int clue_sum_difference() {
    int sum = 0;
    int rows = rows_in_use();
    int columns = columns_in_use();
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* clues = row_clues + row * max_clues;
        // Counts only clues within the slots in use, whereas the drawing functions go up to
        // max_clues.
        int count = clue_list_length(clues, row_clue_slots);
        for (int k = 0; k < count; ++k) sum += clues[k];
    }
    for (int column = 0; column < columns; ++column) {
        const std::uint8_t* clues = col_clues + column * max_clues;
        int count = clue_list_length(clues, col_clue_slots);
        for (int k = 0; k < count; ++k) sum -= clues[k];
    }
    return static_cast<std::int16_t>(sum);
}
