// SPDX-License-Identifier: MIT
// How the web edition's kanji glyph tables are cut into files: every code a glyph routine can
// be asked for, in Shift-JIS order, so that the page finds a glyph by arithmetic alone. A
// half-width table is one file of the 256 single-byte codes; a full-width table is cut by lead
// byte into blocks, fetched when a hint first needs one of their characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int glyph_lead_bytes = 60;  // 0x81 to 0x9F, 0xE0 to 0xFC
inline constexpr int glyph_trail_bytes = 0xFD - 0x40;
inline constexpr int glyph_leads_per_block = 4;
inline constexpr int glyph_block_count = glyph_lead_bytes / glyph_leads_per_block;
inline constexpr int half_width_codes = 256;

constexpr int glyph_bytes_of(int width, int height) {
    return (width + 7) / 8 * height;
}

// The lead byte's place among the lead bytes; nothing for a byte that leads no character.
constexpr std::optional<int> glyph_lead_index(unsigned lead) {
    if (lead >= 0x81 && lead <= 0x9F) return static_cast<int>(lead - 0x81);
    if (lead >= 0xE0 && lead <= 0xFC) return static_cast<int>(lead - 0xE0 + 0x1F);
    return std::nullopt;
}

constexpr unsigned glyph_lead_at(int index) {
    return index < 0x1F ? 0x81u + index : 0xE0u + (index - 0x1F);
}

// Where the glyph of a code is: the block and the glyph's place in it; nothing for a code no
// glyph routine draws (its glyph is blank).
struct glyph_place {
    int block, index;
};
constexpr std::optional<glyph_place> glyph_place_of(int kind, std::uint16_t code) {
    if (kind == 0) return code <= 0xFF ? std::optional<glyph_place>({0, code}) : std::nullopt;
    std::optional<int> lead = glyph_lead_index(code >> 8);
    unsigned trail = code & 0xFF;
    if (!lead || trail < 0x40 || trail > 0xFC) return std::nullopt;
    return glyph_place{
        *lead / glyph_leads_per_block,
        *lead % glyph_leads_per_block * glyph_trail_bytes + static_cast<int>(trail - 0x40)};
}

constexpr int glyphs_in_block(int kind) {
    return kind == 0 ? half_width_codes : glyph_leads_per_block * glyph_trail_bytes;
}

// The block's file name, relative to the page: glyphs/k1-16x16-3.bin.
inline std::string glyph_block_file(int kind, int width, int height, int block) {
    return "glyphs/k" + std::to_string(kind) + "-" + std::to_string(width) + "x" +
           std::to_string(height) + "-" + std::to_string(block) + ".bin";
}
