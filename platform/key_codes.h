// BIOS key codes (scan code x 256 + character code) of the US keyboard, shared by the front
// ends and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A key as named in key scripts: "Esc", "Enter", "Space", "Tab", "S-Tab", "Backspace", "Up",
// "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1".."F10", "C-x"
// (Ctrl with a letter), "S-" with a key name (Shift), or a single printable character.
std::optional<std::uint16_t> key_code_for_name(std::string_view name);
// A printable character (0x20 to 0x7E) as typed on a US keyboard: 'a' is 0x1E61, 'A' 0x1E41.
std::optional<std::uint16_t> key_code_for_character(unsigned char character);
