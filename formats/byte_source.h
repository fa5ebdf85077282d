// SPDX-License-Identifier: MIT
// The bytes of a file read on from the start, as a DOS stream reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/puzzle_forms.h"

// The bytes of a file, read on from the start.
class byte_source {
  public:
    explicit byte_source(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    int next_raw() { return at_ < bytes_.size() ? bytes_[at_++] : -1; }
    // As a text stream reads: carriage returns dropped, 0x1A ends the file.
    int next_text() {
        for (;;) {
            if (ended_) return -1;
            int byte = next_raw();
            if (byte == '\r') continue;
            if (byte == 0x1A) ended_ = true;
            if (byte == 0x1A || byte < 0) return -1;
            return byte;
        }
    }
    // As fgets on a text stream: up to size - 1 bytes, the LF kept; null at the end.
    char* text_line(char* buffer, int size) {
        int stored = 0;
        while (stored < size - 1) {
            int byte = next_text();
            if (byte < 0) break;
            buffer[stored++] = static_cast<char>(byte);
            if (byte == '\n') break;
        }
        if (stored == 0 && size > 1) return nullptr;
        buffer[stored] = '\0';
        return buffer;
    }
    char* grid_line(char* buffer, int size) {
        return take_grid_line(buffer, size, last_was_carriage_return_,
                              [this] { return next_raw(); });
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ended_ = false;
    bool last_was_carriage_return_ = false;
};
