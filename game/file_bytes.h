// SPDX-License-Identifier: MIT
// A whole file read through the machine, for the formats' readers.
#pragma once

#include <cstdint>
#include <vector>

// Every byte of the file as it is on the disk; false, bytes empty, when it cannot be opened.
bool read_file_bytes(const char* name, std::vector<std::uint8_t>& bytes);
