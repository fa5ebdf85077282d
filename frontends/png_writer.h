// One-bit grey PNG files: the headless front end's screenshots (shot=) and the window's (F12).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes a width x height picture of rows of ceil(width / 8) bytes, bit 7 leftmost, 1 lit
// (white), to file, replacing it. With exclusive, a file that already exists is left alone
// and the write fails with errno EEXIST. False when anything fails; no partial file is left.
bool write_one_bit_png(const std::string& file, int width, int height,
                       std::span<const std::uint8_t> rows, bool exclusive = false);
