// SPDX-License-Identifier: MIT
// Glyphs rendered straight from a font file with FreeType, to check what the font service
// delivers against the font itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline const std::string system_font_directory = "/usr/share/fonts/X11/misc";

// The glyph of font_code (the font's own code) in a width x height cell, baseline at the font's
// ascent: rows of '#' and '.'. Empty when the file or the glyph is missing.
std::vector<std::string> reference_glyph(const std::string& font_path, std::uint32_t font_code,
                                         int width, int height);

// A bitmap of rows of ceil(width / 8) bytes as rows of '#' and '.'.
std::vector<std::string> bitmap_rows(const std::uint8_t* rows, int width, int height);
