// SPDX-License-Identifier: MIT
// The machine every fuzz target runs on: one drive D: for the whole run (TAVIK_FUZZ_DIR when
// given, else a temporary directory removed at the end), current and empty of other files, a
// front end that answers every key at once with Enter, and video mode 6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Sets the machine up on the first call; gives the host path of D:\.
const std::string& fuzz_drive();
// Writes bytes as a file of D:\.
void write_fuzz_file(const std::string& name, const std::uint8_t* data, std::size_t size);
std::string read_fuzz_file(const std::string& name);
// Fails the run with a message when a property does not hold.
void fuzz_check(bool holds, const char* property);
