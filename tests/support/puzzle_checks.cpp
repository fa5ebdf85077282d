// SPDX-License-Identifier: MIT
#include "tests/support/puzzle_checks.h"

#include "model/puzzle_model.h"

// Turns the model's flat clue arrays and the screen's text rows into vectors and strings that
// tests can compare directly, and collects message box text while scripted keys are served.
list clue_list(const std::uint8_t* entries) {
    list out;
    for (int i = 0; i < max_clues && entries[i] != 0; ++i) out.push_back(entries[i]);
    return out;
}

list row_list(int row) {
    return clue_list(row_clues + row * max_clues);
}

list col_list(int column) {
    return clue_list(col_clues + column * max_clues);
}

std::string repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(" ?");
    // A row with nothing but blanks and frame would otherwise make substr throw.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" ?") - first + 1);
}

std::optional<std::uint16_t> box_front_end::next_key() {
    boxes.push_back(trimmed(screen_text_row(12)) + "/" + trimmed(screen_text_row(13)));
    return test_front_end::next_key();
}
