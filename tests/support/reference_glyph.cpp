// SPDX-License-Identifier: MIT
#include "tests/support/reference_glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H

// Produces the same rows of '#' and '.' from two sources, a monochrome FreeType rendering and a
// packed bitmap, so a test can compare them as plain vectors. In both, the highest bit of a byte
// is the leftmost pixel.
std::vector<std::string> reference_glyph(const std::string& font_path, std::uint32_t font_code,
                                         int width, int height) {
    std::vector<std::string> rows;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return rows;
    FT_Face face = nullptr;
    // The charmap is set explicitly because FreeType prefers a Unicode one by default, while
    // font_code is in the font's own encoding.
    if (FT_New_Face(library, font_path.c_str(), 0, &face) == 0 && face->num_charmaps > 0 &&
        FT_Set_Charmap(face, face->charmaps[0]) == 0 && FT_Select_Size(face, 0) == 0) {
        FT_UInt index = FT_Get_Char_Index(face, font_code);
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            rows.assign(static_cast<std::size_t>(height), std::string(width, '.'));
            const FT_GlyphSlot slot = face->glyph;
            // The ascender is in 1/64 pixels: with an ascender of 11 pixels and bitmap_top 9,
            // drawing starts at row 2.
            int top = static_cast<int>(face->size->metrics.ascender >> 6) - slot->bitmap_top;
            for (int r = 0; r < static_cast<int>(slot->bitmap.rows); ++r) {
                for (int c = 0; c < static_cast<int>(slot->bitmap.width); ++c) {
                    int y = top + r;
                    int x = slot->bitmap_left + c;
                    if (y < 0 || y >= height || x < 0 || x >= width) continue;
                    const unsigned char* line = slot->bitmap.buffer + r * slot->bitmap.pitch;
                    if (line[c / 8] & (0x80 >> (c % 8))) rows[y][x] = '#';
                }
            }
        }
        FT_Done_Face(face);
    }
    // Also frees a face that opened but failed a later condition above.
    FT_Done_FreeType(library);
    return rows;
}

std::vector<std::string> bitmap_rows(const std::uint8_t* rows, int width, int height) {
    // Rounds up to whole bytes: width 12 gives 2.
    int stride = (width + 7) / 8;
    std::vector<std::string> result(static_cast<std::size_t>(height), std::string(width, '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y * stride + x / 8] & (0x80 >> (x % 8))) result[y][x] = '#';
    return result;
}
