// SPDX-License-Identifier: MIT
#include "game/file_bytes.h"

#include "platform/machine.h"

bool read_file_bytes(const char* name, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    dos_file* file = dos_open(name, "rb");
    if (file == nullptr) return false;
    for (int byte = dos_getc(file); byte >= 0; byte = dos_getc(file))
        bytes.push_back(static_cast<std::uint8_t>(byte));
    dos_close(file);
    return true;
}
