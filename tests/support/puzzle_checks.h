// SPDX-License-Identifier: MIT
// Helpers of the puzzle file tests: clue lists as vectors, message boxes as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/puzzle_model.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

using list = std::vector<int>;

// A clue list up to its first 0, never past its 20 entries.
list clue_list(const std::uint8_t* entries);
list row_list(int row);
list col_list(int column);

std::string repeat(const std::string& text, int count);

// A text row of the screen without the blanks around it and the box frame, which reads as "?".
std::string trimmed(const std::string& text);

// Notes both lines of every message box at the moment it waits for its key, as "line1/line2".
class box_front_end : public test_front_end {
  public:
    std::vector<std::string> boxes;
    std::optional<std::uint16_t> next_key() override;
};

// A fresh machine in graphics mode whose message boxes are noted, and a name buffer.
class puzzle_file_test : public ::testing::Test {
  protected:
    test_machine machine;
    box_front_end front;
    char name[name_size] = {};

    void SetUp() override {
        install_front_end(&front);
        bios_set_video_mode(6);
    }
};
