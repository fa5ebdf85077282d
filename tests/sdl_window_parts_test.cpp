// The parts of the window front end that need no window: where the screen goes, how its pixels
// are turned into texture pixels, physical keys, and input-method text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/sdl/screen_conversion.h"
#include "frontends/sdl/screen_layout.h"
#include "frontends/sdl/shift_jis.h"
#include "frontends/sdl/usb_keys.h"
#include "platform/key_codes.h"

namespace {

TEST(ScreenLayout, EachScaleIsWholePixelsNearFourByThree) {
    struct {
        int scale, width, height;
    } cases[] = {{1, 640, 400}, {2, 1280, 1000}, {3, 1920, 1400}, {4, 2560, 2000}, {5, 3200, 2400}};
    for (auto c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(scaled_width(c.scale), c.width);
        EXPECT_EQ(scaled_height(c.scale), c.height);
        // A pixel stays within 20% of the monitor's 2.4 : 1 (within 5% from scale 2 on).
        double pixel_aspect = double(vertical_scale_for(c.scale)) / c.scale;
        EXPECT_NEAR(pixel_aspect, 2.4, c.scale == 1 ? 0.48 : 0.12);
    }
}

TEST(ScreenLayout, WindowGetsTheSharpestPictureThatFitsCentred) {
    struct {
        int output_width, output_height;
        screen_placement expected;
    } cases[] = {
        {640, 400, {0, 0, 640, 400}},         // exactly scale 1
        {1280, 1000, {0, 0, 1280, 1000}},     // exactly scale 2
        {1279, 1000, {319, 300, 640, 400}},   // one pixel short of scale 2 and of 1280 x 800
        {1500, 1100, {110, 50, 1280, 1000}},  // letterboxed on both sides
        {1920, 1080, {320, 40, 1280, 1000}},  // a full-HD full screen
        {1920, 1040, {320, 20, 1280, 1000}},
        {1920, 999, {320, 99, 1280, 800}},     // too low for scale 2: twice scale 1
        {1366, 768, {363, 184, 640, 400}},     // too low for 1280 x 800
        {2560, 1440, {320, 20, 1920, 1400}},   // scale 3
        {3840, 2160, {640, 80, 2560, 2000}},   // 4K: scale 4
        {1920, 1200, {320, 100, 1280, 1000}},  // scale 2 wins over the bigger 1920 x 1200
        {600, 400, {33, 0, 533, 399}},         // too narrow for scale 1: a 4:3 fit
        {640, 300, {120, 0, 400, 300}},        // too low for scale 1: a 4:3 fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.output_width) + "x" + std::to_string(c.output_height));
        EXPECT_EQ(place_screen(c.output_width, c.output_height), c.expected);
    }
}

TEST(ScreenConversion, LitBitsBecomeWhiteLeftmostBitFirstAndThePitchIsKept) {
    std::array<std::uint8_t, screen_row_bytes * screen_height> picture{};
    picture[0] = 0x80;                           // the top left pixel
    picture[1] = 0x01;                           // pixel 15 of line 0
    picture[79] = 0xA5;                          // the last byte of line 0
    picture[199 * 80 + 79] = 0x01;               // the bottom right pixel
    const int pitch_pixels = screen_width + 16;  // a texture row may be longer than the line
    std::vector<std::uint32_t> pixels(pitch_pixels * screen_height, 0x12345678);
    convert_screen_to_pixels(screen_picture(picture), pixels.data(), pitch_pixels * 4);

    auto at = [&](int x, int y) { return pixels[y * pitch_pixels + x]; };
    EXPECT_EQ(at(0, 0), lit_pixel);
    EXPECT_EQ(at(1, 0), dark_pixel);
    EXPECT_EQ(at(15, 0), lit_pixel);
    EXPECT_EQ(at(14, 0), dark_pixel);
    const bool a5[] = {true, false, true, false, false, true, false, true};
    for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(at(632 + bit, 0), a5[bit] ? lit_pixel : dark_pixel);
    EXPECT_EQ(at(639, 199), lit_pixel);
    EXPECT_EQ(at(638, 199), dark_pixel);
    EXPECT_EQ(at(0, 1), dark_pixel);
    int lit = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) lit += at(x, y) == lit_pixel;
    EXPECT_EQ(lit, 1 + 1 + 4 + 1);
    // Beyond the 640 pixels of a row nothing is touched.
    EXPECT_EQ(at(screen_width, 0), 0x12345678u);
    EXPECT_EQ(at(pitch_pixels - 1, 199), 0x12345678u);
}

// Physical keys (as SDL numbers them) with modifiers give the BIOS codes of a US keyboard.
TEST(PhysicalKeys, UsbKeysGiveTheBiosCodes) {
    key_modifiers none;
    key_modifiers shift;
    shift.shift = true;
    key_modifiers ctrl;
    ctrl.ctrl = true;
    key_modifiers caps;
    caps.caps_lock = true;
    key_modifiers num;
    num.num_lock = true;
    struct {
        int usb;
        key_modifiers modifiers;
        std::uint16_t code;
    } cases[] = {
        {4, none, 0x1E61},  {4, shift, 0x1E41}, {4, caps, 0x1E41},  {29, none, 0x2C7A},
        {16, none, 0x326D}, {20, ctrl, 0x1011}, {30, none, 0x0231}, {39, none, 0x0B30},
        {41, none, 0x011B}, {40, none, 0x1C0D}, {43, none, 0x0F09}, {43, shift, 0x0F00},
        {42, none, 0x0E08}, {42, ctrl, 0x0E7F}, {44, none, 0x3920}, {55, none, 0x342E},
        {58, none, 0x3B00}, {67, none, 0x4400}, {82, none, 0x4800}, {81, none, 0x5000},
        {80, none, 0x4B00}, {79, none, 0x4D00}, {74, none, 0x4700}, {77, none, 0x4F00},
        {75, none, 0x4900}, {78, none, 0x5100}, {73, none, 0x5200}, {76, none, 0x5300},
        {89, none, 0x4F00}, {89, num, 0x4F31},  {96, none, 0x4800}, {96, num, 0x4838},
        {99, num, 0x532E},  {88, none, 0x1C0D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usb);
        std::optional<pc_key> key = pc_key_for_usb_usage(c.usb);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(bios_key_code(*key, c.modifiers), c.code);
    }
    // Caps Lock, Num Lock, the modifiers themselves and unknown keys type nothing.
    for (int usb : {0, 57, 83, 224, 225, 226, 227, 228, 229, 230, 231, 300})
        EXPECT_FALSE(pc_key_for_usb_usage(usb).has_value()) << usb;
}

TEST(InputMethodText, Utf8BecomesShiftJis) {
    struct {
        std::string utf8, shift_jis;
    } cases[] = {
        {"\xE3\x81\x82", "\x82\xA0"},                      // hiragana a
        {"\xE6\xBC\xA2\xE5\xAD\x97", "\x8A\xBF\x8E\x9A"},  // two kanji
        {"\xE3\x82\xAB", "\x83\x4A"},                      // katakana ka: its second byte is 'J'
        {"\xEF\xBD\xB6", "\xB6"},                          // half-width katakana ka
        {"ab", "ab"},
        {"\xE3\x80\x80", "\x81\x40"},  // the ideographic space
        {"a\xC3\xA9"
         "b",
         "ab"},  // e acute has no Shift-JIS code
        {"a\xFF"
         "b",
         "ab"},            // not UTF-8
        {"\xE3\x81", ""},  // cut short
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_to_shift_jis(c.utf8), c.shift_jis) << c.utf8;
}

}  // namespace
