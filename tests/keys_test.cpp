// Key codes as BIOS keyboard service 0 gives them on a US keyboard, and the keyboard, wait and
// line input services over the front end.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

namespace {

TEST(key_names, give_the_bios_codes) {
    struct named {
        const char* name;
        std::uint16_t code;
    };
    // The high byte is the scan code and the low byte the character, so "a" is 0x1E61 and "A"
    // 0x1E41 on the same key. Different names may give one code: "S-1" and "!", "S-a" and "A",
    // "Space" and " ". Keys without a character have a low byte of 0, and Shift leaves Up at
    // 0x4800.
    const named table[] = {
        {"Esc", 0x011B},   {"Enter", 0x1C0D},     {"Tab", 0x0F09},         {"S-Tab", 0x0F00},
        {"Space", 0x3920}, {"Backspace", 0x0E08}, {"C-Backspace", 0x0E7F}, {"F1", 0x3B00},
        {"F2", 0x3C00},    {"F9", 0x4300},        {"F10", 0x4400},         {"S-F1", 0x5400},
        {"S-F10", 0x5D00}, {"C-F1", 0x5E00},      {"Up", 0x4800},          {"Down", 0x5000},
        {"Left", 0x4B00},  {"Right", 0x4D00},     {"Home", 0x4700},        {"End", 0x4F00},
        {"PgUp", 0x4900},  {"PgDn", 0x5100},      {"Ins", 0x5200},         {"Del", 0x5300},
        {"S-Up", 0x4800},  {"C-Home", 0x7700},    {"a", 0x1E61},           {"A", 0x1E41},
        {"S-a", 0x1E41},   {"z", 0x2C7A},         {"q", 0x1071},           {"m", 0x326D},
        {"C-a", 0x1E01},   {"C-z", 0x2C1A},       {"C-A", 0x1E01},         {"C-c", 0x2E03},
        {"1", 0x0231},     {"0", 0x0B30},         {"S-1", 0x0221},         {"!", 0x0221},
        {"@", 0x0340},     {".", 0x342E},         {",", 0x332C},           {"-", 0x0C2D},
        {"_", 0x0C5F},     {"=", 0x0D3D},         {"+", 0x0D2B},           {"/", 0x352F},
        {"?", 0x353F},     {";", 0x273B},         {":", 0x273A},           {"'", 0x2827},
        {"\"", 0x2822},    {"[", 0x1A5B},         {"]", 0x1B5D},           {"\\", 0x2B5C},
        {"`", 0x2960},     {"~", 0x297E},         {"*", 0x092A},           {"#", 0x0423},
        {"$", 0x0524},     {"%", 0x0625},         {"^", 0x075E},           {"&", 0x0826},
        {"(", 0x0A28},     {")", 0x0B29},         {"{", 0x1A7B},           {"}", 0x1B7D},
        {"|", 0x2B7C},     {"<", 0x333C},         {">", 0x343E},           {" ", 0x3920},
    };
    for (const named& entry : table) {
        auto code = key_code_for_name(entry.name);
        // Stops the test here, because the next line reads the value and must not do so on an
        // empty result.
        ASSERT_TRUE(code.has_value()) << entry.name;
        EXPECT_EQ(*code, entry.code) << entry.name;
    }
}

TEST(key_names, reject_what_is_no_key) {
    // Names are matched with their case, so "esc" is no key. A prefix needs a valid key after it,
    // the function keys run from F1 to F10, and a name of several characters must be a known one.
    // The empty name and a bare control character are refused as well.
    for (const char* name : {"", "Foo", "esc", "F11", "F0", "C-", "S-", "ab", "C-Foo", "\x01"}) {
        EXPECT_FALSE(key_code_for_name(name).has_value()) << name;
    }
}

TEST(key_characters, every_printable_character_has_its_own_key) {
    for (int character = 0x20; character <= 0x7E; ++character) {
        // The cast keeps the argument an unsigned byte; codes above 0x7F are asked for below.
        auto code = key_code_for_character(static_cast<unsigned char>(character));
        ASSERT_TRUE(code.has_value()) << character;
        // The low byte must give back the character itself. That also means no two characters can
        // share a code.
        EXPECT_EQ(*code & 0xFF, character);
        // Scan codes of the main block only (not the keypad's).
        EXPECT_GE(*code >> 8, 0x02);
        // 0x02 is the key of the 1 and 0x39 the space bar, the two ends of the allowed range.
        EXPECT_LE(*code >> 8, 0x39);
    }
    // Control characters, DEL and bytes above ASCII have no key here, so a caller must check the
    // result before using it.
    EXPECT_FALSE(key_code_for_character('\n').has_value());
    EXPECT_FALSE(key_code_for_character(0x7F).has_value());
    EXPECT_FALSE(key_code_for_character(0xA4).has_value());
}

TEST(physical_keys, apply_the_modifiers_as_the_bios_does) {
    struct pressed {
        pc_key key;
        key_modifiers modifiers;
        // Empty where the BIOS gives no code for the combination, as for Ctrl+1 or F11.
        std::optional<std::uint16_t> code;
    };
    key_modifiers none;
    key_modifiers shift{.shift = true};
    key_modifiers ctrl{.ctrl = true};
    key_modifiers alt{.alt = true};
    key_modifiers caps{.caps_lock = true};
    key_modifiers caps_shift{.shift = true, .caps_lock = true};
    key_modifiers num{.num_lock = true};
    key_modifiers num_shift{.shift = true, .num_lock = true};
    // For letters Shift and Caps Lock cancel each other: either one alone gives 0x41 for the A
    // key, both together 0x61 again. Ctrl gives the control code, 0x01, and Alt keeps the scan
    // code with a character of 0. Alt with a digit has a scan code of its own, 0x78 for the 1.
    const pressed table[] = {
        {pc_key::a, none, 0x1E61},
        {pc_key::a, shift, 0x1E41},
        {pc_key::a, caps, 0x1E41},
        {pc_key::a, caps_shift, 0x1E61},
        {pc_key::a, ctrl, 0x1E01},
        {pc_key::a, alt, 0x1E00},
        {pc_key::digit_1, caps, 0x0231},  // Caps Lock leaves the digits alone
        {pc_key::digit_1, alt, 0x7800},
        {pc_key::digit_1, ctrl, std::nullopt},
        {pc_key::digit_2, ctrl, 0x0300},
        {pc_key::backspace, ctrl, 0x0E7F},
        {pc_key::enter, ctrl, 0x1C0A},
        {pc_key::escape, shift, 0x011B},
        {pc_key::tab, shift, 0x0F00},
        {pc_key::f1, alt, 0x6800},
        {pc_key::f10, shift, 0x5D00},
        {pc_key::f11, none, std::nullopt},
        // The keypad: Num Lock gives digits, Shift inverts it.
        {pc_key::keypad_8, none, 0x4800},
        {pc_key::keypad_8, num, 0x4838},
        {pc_key::keypad_8, num_shift, 0x4800},
        {pc_key::keypad_8, shift, 0x4838},
        {pc_key::keypad_7, none, 0x4700},
        {pc_key::keypad_3, num, 0x5133},
        {pc_key::keypad_0, none, 0x5200},
        {pc_key::keypad_period, num, 0x532E},
        {pc_key::keypad_5, num, 0x4C35},
        {pc_key::keypad_5, none, std::nullopt},
        {pc_key::keypad_minus, none, 0x4A2D},
        {pc_key::keypad_plus, num, 0x4E2B},
        {pc_key::keypad_multiply, none, 0x372A},
        {pc_key::keypad_enter, none, 0x1C0D},
        {pc_key::keypad_divide, none, 0x352F},
        // The grey cursor keys give the keypad's codes, never digits.
        {pc_key::up, num, 0x4800},
        {pc_key::up, shift, 0x4800},
        {pc_key::down, none, 0x5000},
        {pc_key::left, num_shift, 0x4B00},
        {pc_key::right, none, 0x4D00},
        {pc_key::home, ctrl, 0x7700},
        {pc_key::end, num, 0x4F00},
        {pc_key::page_up, none, 0x4900},
        {pc_key::page_down, none, 0x5100},
        {pc_key::insert, num, 0x5200},
        {pc_key::delete_key, num, 0x5300},
    };
    for (const pressed& entry : table) {
        // Names the key in a failure message by its number, since the comparison shows only the
        // two codes.
        SCOPED_TRACE(static_cast<int>(entry.key));
        EXPECT_EQ(bios_key_code(entry.key, entry.modifiers), entry.code);
    }
}

class keyboard_test : public ::testing::Test {
  protected:
    // Built anew for each test, so the queue of keys and the counts of its front end start afresh.
    test_machine machine;
};

TEST_F(keyboard_test, read_key_presents_the_screen_then_takes_the_next_key) {
    machine.push_keys({0x011B, 0x3B00});
    EXPECT_EQ(bios_read_key(), 0x011B);
    // The count goes up by one with each read, so the player sees the current screen before every
    // key that is waited for.
    EXPECT_EQ(machine.front.presents, 1);
    EXPECT_EQ(bios_read_key(), 0x3B00);
    EXPECT_EQ(machine.front.presents, 2);
    EXPECT_FALSE(machine_shutting_down());
}

TEST_F(keyboard_test, end_of_keys_throws_once_then_enter_and_empty_lines) {
    // With no keys left the first read throws, which lets the program unwind. Code that still
    // reads keys on the way out gets Enter each time and cannot hang or throw again.
    EXPECT_THROW(bios_read_key(), shutdown_request);
    EXPECT_TRUE(machine_shutting_down());
    // Noted after the throw, to show at the end that the later reads did not go to the front end.
    int requests = machine.front.key_requests;
    EXPECT_EQ(bios_read_key(), 0x1C0D);
    EXPECT_EQ(bios_read_key(), 0x1C0D);
    // Keys that arrive after the shutdown has begun stay unread: the line comes back empty
    // although a text and an Enter are waiting.
    machine.type_text("ignored");
    machine.push_keys({key_code("Enter")});
    // Filled beforehand, so the empty string below must have been written by the call.
    char line[10] = "old";
    EXPECT_EQ(dos_read_line(line, sizeof line), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(machine.front.key_requests, requests);  // no longer asked
}

TEST_F(keyboard_test, without_a_front_end_there_are_no_keys) {
    // No front end counts as having no keys left: one throw, then Enter.
    install_front_end(nullptr);
    EXPECT_THROW(bios_read_key(), shutdown_request);
    EXPECT_EQ(bios_read_key(), 0x1C0D);
}

TEST_F(keyboard_test, machine_reset_ends_the_shutdown) {
    EXPECT_THROW(bios_read_key(), shutdown_request);
    // After a reset the machine is no longer shutting down, and the count of bells starts again
    // from zero.
    machine_reset();
    EXPECT_FALSE(machine_shutting_down());
    EXPECT_EQ(machine_bell_count(), 0);
}

TEST_F(keyboard_test, wait_goes_to_the_front_end) {
    bios_wait(10000);
    bios_wait(5000);
    // The waits are handed on in microseconds and add up: 10000 + 5000.
    EXPECT_EQ(machine.front.waited_microseconds, 15000u);
}

// Keys as an input method delivers Shift-JIS bytes: scan code 0.
constexpr std::uint16_t kanji_a_lead = 0x0082, kanji_a_trail = 0x00A0;  // U+3042
// The low byte carries one byte of the character, so a double-byte character arrives as two keys,
// lead byte first.
constexpr std::uint16_t kanji_i_lead = 0x0082, kanji_i_trail = 0x00A2;  // U+3044

TEST_F(keyboard_test, read_line_edits_as_dos_line_input_and_keeps_at_most_size_minus_one_bytes) {
    const std::uint16_t enter = key_code("Enter"), backspace = key_code("Backspace"),
                        escape = key_code("Esc");
    struct case_ {
        const char* what;
        std::vector<std::uint16_t> keys;
        int size;
        std::string stored;
        int bells;
    };
    // The result of the lookup is used unchecked, so the text may hold printable ASCII only. Other
    // bytes have to be given as key codes.
    auto typed = [](const char* text) {
        std::vector<std::uint16_t> keys;
        for (const char* c = text; *c; ++c) keys.push_back(*key_code_for_character(*c));
        return keys;
    };
    // Puts typed text and single key codes together in the order they are pressed.
    auto join = [](std::initializer_list<std::vector<std::uint16_t>> parts) {
        std::vector<std::uint16_t> keys;
        for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    // The size counts the closing zero. A size of 6 keeps five of the 13 characters typed and
    // rings for the other eight. With a size of 4, "ab" leaves room for one byte, so the
    // double-byte character is refused whole with a single bell, and the "c" after it still fits.
    const case_ cases[] = {
        {"plain text", join({typed("hello"), {enter}}), 10, "hello", 0},
        {"past the room the bell rings", join({typed("0123456789abc"), {enter}}), 6, "01234", 8},
        {"a size of 1 stores nothing", join({typed("x"), {enter}}), 1, "", 1},
        {"Backspace takes back a byte", join({typed("abx"), {backspace}, typed("c"), {enter}}), 20,
         "abc", 0},
        {"Backspace on an empty line", join({{backspace}, typed("a"), {enter}}), 20, "a", 0},
        {"Esc takes back the line", join({typed("one"), {escape}, typed("two"), {enter}}), 20,
         "two", 0},
        {"double-byte characters pass unchanged",
         join({{kanji_a_lead, kanji_a_trail}, typed("kana"), {enter}}), 20, "\x82\xA0kana", 0},
        {"Backspace takes back a double-byte character whole",
         join({{kanji_a_lead, kanji_a_trail, kanji_i_lead, kanji_i_trail, backspace}, {enter}}), 20,
         "\x82\xA0", 0},
        {"Esc takes back double-byte characters",
         join({{kanji_a_lead, kanji_a_trail}, typed("b"), {escape}, typed("c"), {enter}}), 20, "c",
         0},
        {"a double-byte character is never split at the end",
         join({typed("ab"), {kanji_a_lead, kanji_a_trail}, typed("c"), {enter}}), 4, "abc", 1},
        {"a double-byte character that just fits",
         join({typed("a"), {kanji_a_lead, kanji_a_trail}, {enter}}), 4, "a\x82\xA0", 0},
        {"a lead byte alone is dropped", join({{kanji_a_lead}, typed("z"), {enter}}), 20, "z", 0},
        {"a half-width katakana byte is one character", join({{0x00B1, backspace, 0x00B2, enter}}),
         20, "\xB2", 0},
        {"control and extended keys are not stored",
         join({{key_code("Tab"), key_code("F1"), key_code("Up"), key_code("C-a"), 0x1C0A},
               typed("q"),
               {enter}}),
         20, "q", 0},
        {"Ctrl+M and Ctrl+H are CR and BS", join({typed("ab"), {key_code("C-h"), key_code("C-m")}}),
         20, "a", 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        machine.front.keys.assign(c.keys.begin(), c.keys.end());
        // A key behind the line's Enter shows whether the read takes more than its own line.
        machine.front.keys.push_back(key_code("F2"));  // left for the next reader
        // One machine serves all the cases and its counts keep growing, so each case compares
        // differences.
        int bells_before = machine_bell_count();
        int requests_before = machine.front.key_requests, presents_before = machine.front.presents;
        char buffer[32];
        // The filler makes a write past the given size visible. The buffer has to be larger than
        // the largest size in the table, which is 20.
        std::memset(buffer, '#', sizeof buffer);
        int stored = dos_read_line(buffer, c.size);
        EXPECT_EQ(stored, static_cast<int>(c.stored.size()));
        EXPECT_EQ(std::string(buffer), c.stored);
        // The first byte after the room that was given; with a size of 6 that is buffer[6].
        EXPECT_EQ(buffer[c.size], '#') << "written past the buffer";
        EXPECT_EQ(machine_bell_count() - bells_before, c.bells);
        // Every key was taken up to the line end, the first after the screen was shown.
        EXPECT_EQ(machine.front.keys, std::deque<std::uint16_t>{key_code("F2")});
        // One request for each key, Enter included, and none to look ahead.
        EXPECT_EQ(machine.front.key_requests - requests_before, static_cast<int>(c.keys.size()));
        EXPECT_GE(machine.front.presents - presents_before, 1);
    }
}

TEST_F(keyboard_test, read_line_echoes_and_takes_back_the_echo) {
    bios_set_video_mode(3);
    bios_set_cursor(0, 2);
    machine.type_text("abx");
    machine.push_keys({key_code("Backspace")});
    machine.type_text("c");
    machine.push_keys({key_code("Esc"), key_code("Tab"), key_code("Enter")});
    // What the player is shown before each key.
    std::vector<std::string> rows;
    int presents_seen = 0;
    // Called before each key is handed over. It notes the row only if the screen was presented
    // since the last key, so keys read without a new picture add nothing. It holds references to
    // locals and is good only while this test body runs.
    machine.front.before_key = [&] {
        if (machine.front.presents == presents_seen) return;
        presents_seen = machine.front.presents;
        rows.push_back(screen_text_row(2).substr(0, 4));
    };
    char buffer[16];
    // Esc took back the whole line before Enter ended it, so nothing is stored.
    EXPECT_EQ(dos_read_line(buffer, sizeof buffer), 0);
    // The Tab is not stored and changes nothing; the screen is not drawn again for the Enter.
    const std::vector<std::string> expected = {"    ", "a   ", "ab  ", "abx ",
                                               "ab  ", "abc ", "    "};
    EXPECT_EQ(rows, expected);
}

TEST_F(keyboard_test, a_line_read_ends_its_console_line) {
    bios_set_video_mode(3);
    bios_set_cursor(7, 4);
    // Three blanks move the cursor from column 7 to 10 without changing what the row shows, so the
    // final position has to come from the line end.
    machine.type_text("   ");
    machine.push_keys({key_code("Enter")});
    char buffer[16];
    dos_read_line(buffer, sizeof buffer);
    // Values that no cursor can have, so a call that left them alone would fail the checks.
    int column = -1, row = -1;
    bios_get_cursor(&column, &row);
    // Enter puts the cursor at the start of the next row, from row 4 to row 5, and not back to the
    // column where the input began.
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 5);
}

TEST_F(keyboard_test, read_line_at_the_end_of_the_session_throws_once) {
    char buffer[8] = "x";
    EXPECT_THROW(dos_read_line(buffer, sizeof buffer), shutdown_request);
    // The buffer is already a valid empty string when the exception leaves the call, so a caller
    // that catches it can still read the line.
    EXPECT_STREQ(buffer, "");
    // The second read meets the Enter that the closing machine gives and returns an empty line
    // without a throw.
    EXPECT_EQ(dos_read_line(buffer, sizeof buffer), 0);
}

}  // namespace
