// SPDX-License-Identifier: MIT
// One-bit grey PNG files: the headless front end's screenshots (shot=) and the window's (F12).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes a width x height picture of rows of ceil(width / 8) bytes, bit 7 leftmost, 1 lit
// (white), to file, replacing it. With exclusive, a file that already exists is left alone
// and the write fails with errno EEXIST. False when anything fails; no partial file is left.
// Only a regular file is written: anything else in its place (a FIFO, a device) is refused
// without waiting for it, with errno EINVAL.
bool write_one_bit_png(const std::string& file, int width, int height,
                       std::span<const std::uint8_t> rows, bool exclusive = false);

// Opens file to be written from its start, as write_one_bit_png does: created when missing
// (with exclusive, only then), emptied when it is a regular file; anything else is refused at
// once, with errno EINVAL. The descriptor, or -1.
int open_picture_file(const std::string& file, bool exclusive);
