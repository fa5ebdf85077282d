// SPDX-License-Identifier: MIT
#include "display/views.h"

#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/machine.h"

// The program's name in a bold pixel face, drawn between "< CGA" and "Ver.1.33 >":
//   ...##########.....######.....##......##...######...##.....##....
//   ...##########....##....##....##......##.....##.....##....##.....
//   .......##.......##......##...##......##.....##.....##..###......
//   .......##.......##########....##....##......##.....#####........
//   .......##.......##########.....##..##.......##.....##..###......
//   .......##.......##......##......####........##.....##....##.....
//   .......##.......##......##.......##.......######...##.....##....
// clang-format off
const std::uint8_t title_bitmap[2 + 8 * 7] = {
    64, 7,
    0x1F, 0xF8, 0x3F, 0x06, 0x06, 0x3F, 0x18, 0x30,
    0x1F, 0xF8, 0x61, 0x86, 0x06, 0x0C, 0x18, 0x60,
    0x01, 0x80, 0xC0, 0xC6, 0x06, 0x0C, 0x19, 0xC0,
    0x01, 0x80, 0xFF, 0xC3, 0x0C, 0x0C, 0x1F, 0x00,
    0x01, 0x80, 0xFF, 0xC1, 0x98, 0x0C, 0x19, 0xC0,
    0x01, 0x80, 0xC0, 0xC0, 0xF0, 0x0C, 0x18, 0x60,
    0x01, 0x80, 0xC0, 0xC0, 0x60, 0x3F, 0x18, 0x30,
};
// clang-format on

namespace {

const char title_line[] = "< CGA          Ver." TAVIK_GAME_VERSION " >\n";
const char subtitle_line[] = "  Paint-by-Number Puzzle\n";

const char help_text[] =
    "[ Commands ]\n"
    "arrow keys:move\n"
    "space bar:pixel change\n"
    "[X] or [.]:set dot\n"
    "[L]:Load question\n"
    "[S]:Save answer\n"
    "[R]:Return to save point\n"
    "[C]:all Clear\n"
    "[E]:Edit question\n"
    "[O]:Option [N]:Nega-Posi.\n"
    "[F1]:watch picture\n"
    "[Q]:Quit";

constexpr int picture_band_left = 4;
constexpr int picture_band_width = 176;
constexpr int picture_top = 116;

// The options offer widths 2 to 4 only; a hand-edited configuration may hold anything. Wider
// blocks would push a 40-column picture off the panel and need more than the one row byte the
// blocks have, narrower ones would let a lit pad bit spill into the neighbouring block, so the
// picture is laid out with the nearest width from 2 to 4.
int block_width() {
    if (picture_width > 4) return 4;
    if (picture_width < 2) return 2;
    return picture_width;
}

int picture_columns() {
    return rotate_flag ? row_count : col_count;
}
int picture_rows() {
    return rotate_flag ? col_count : row_count;
}

int clamp_count(int count, int limit) {
    if (count < 0) return 0;
    return count > limit ? limit : count;
}

void prepare_picture_blocks() {
    int width = block_width();
    picture_block_on[0] = static_cast<std::uint8_t>(width);
    picture_block_off[0] = static_cast<std::uint8_t>(width);
    std::uint8_t lit_row = width == 4 ? 0xF0 : width == 3 ? 0xE0 : 0xC0;
    picture_block_on[2] = lit_row;
    picture_block_on[3] = lit_row;
}

void draw_picture() {
    prepare_picture_blocks();
    set_text_cursor(6, 13);
    console_write("[ Picture ]\n");

    int height = picture_rows();
    int left = picture_x(0);
    int right = picture_x(picture_columns());
    draw_hline(left - 2, right + 1, 114, 0xFF);
    draw_hline(left - 2, right + 1, 2 * height + 117, 0xFF);
    draw_vline(114, 2 * height + 116, left - 2, 0xFF);
    draw_vline(114, 2 * height + 116, right + 1, 0xFF);

    int rows = clamp_count(row_count, max_rows);
    int columns = clamp_count(col_count, max_columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            draw_picture_cell(column, row, board_cells[row * board_stride + column]);

    set_text_cursor(2, 24);
    console_write("[F1]:Help");
}

}  // namespace

void draw_title() {
    set_text_cursor(0, 0);
    console_write(title_line);
    blit_bitmap(48, 0, title_bitmap);
    console_write(subtitle_line);
}

void draw_lower_panel() {
    clear_rect(0, 104, 199, screen_bottom);
    if (help_mode != 0) {
        set_text_cursor(2, 13);
        console_write(help_text);
        return;
    }
    draw_picture();
}

void draw_picture_cell(int column, int row, int value) {
    int picture_column = column;
    int picture_row = row;
    if (rotate_flag) {  // turned 90 degrees clockwise
        picture_column = row_count - 1 - row;
        picture_row = column;
    }
    bool lit = (value == cell_filled) != (negative == 1);
    blit_bitmap(picture_x(picture_column), picture_top + 2 * picture_row,
                lit ? picture_block_on : picture_block_off);
}

int picture_x(int picture_column) {
    int width = block_width();
    int spare = picture_band_width - picture_columns() * width;
    // Rounded down also when a stray size leaves no spare room.
    int margin = spare >= 0 ? spare / 2 : -((1 - spare) / 2);
    return margin + picture_column * width + picture_band_left;
}
