// The kanji font service over the host's Japanese bitmap fonts.
#include "platform/font_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/machine.h"
#include "tests/support/reference_glyph.h"

namespace {

namespace fs = std::filesystem;

// One missing file is enough for false. The tests below draw on all six fonts, three full-width
// and three half-width, so a partial installation has to skip them and not let them fail.
bool system_fonts_installed() {
    for (const char* name : {"shnmk12.pcf.gz", "shnmk14.pcf.gz", "shnmk16.pcf.gz",
                             "shnm6x12r.pcf.gz", "shnm7x14r.pcf.gz", "shnm8x16r.pcf.gz"})
        if (!fs::exists(fs::path(system_font_directory) / name)) return false;
    return true;
}

// A font directory holding links to a chosen few of the system's font files.
class font_directory {
  public:
    explicit font_directory(std::initializer_list<const char*> files) {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/tavik-fonts-XXXXXX";
        path = mkdtemp(pattern);
        for (const char* file : files)
            fs::create_symlink(fs::path(system_font_directory) / file, fs::path(path) / file);
    }
    ~font_directory() {
        // With an error_code a failed removal doesn't throw out of the destructor. remove_all
        // deletes the links themselves and doesn't follow them, so the system's fonts stay in
        // place.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// The service keeps its directory, test service and counts between calls, so it is reset on both
// sides of a test. A skip in SetUp passes over the test body, but TearDown still runs.
class FontService : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_font_service();
        if (!system_fonts_installed()) GTEST_SKIP() << "xfonts-shinonome is not installed";
    }
    // By now the temporary directories made in the test body are gone; the reset turns the service
    // back to the default directory.
    void TearDown() override { reset_font_service(); }
};

// Asks for both kinds at each size from 1x1 to 32x32 and collects those answered with 0. Sweeping
// the whole range also catches a size offered by mistake, which checking just the expected ones
// would miss.
std::set<std::tuple<int, int, int>> offered_sizes() {
    std::set<std::tuple<int, int, int>> offered;
    for (int kind = 0; kind <= 1; ++kind)
        for (int width = 1; width <= 32; ++width)
            for (int height = 1; height <= 32; ++height) {
                far_address routine{0, 0};
                if (bios_font_lookup(kind, width, height, &routine) == 0) {
                    // Success must come with a usable address: 0:0 is the value the variable
                    // started with, so finding it here would mean the lookup left it unset.
                    EXPECT_FALSE(routine.segment == 0 && routine.offset == 0);
                    offered.insert({kind, width, height});
                }
            }
    return offered;
}

// A failed lookup is reported but doesn't stop the test; the caller then gets 0:0, an address for
// which a font call writes nothing.
far_address routine_for(int kind, int width, int height) {
    far_address routine{0, 0};
    EXPECT_EQ(bios_font_lookup(kind, width, height, &routine), 0)
        << kind << " " << width << "x" << height;
    return routine;
}

// The buffer starts as 0xAA, alternating dots, so bytes the call leaves unwritten show up as a
// pattern in the result. A blank glyph therefore passes only if the routine really cleared its
// rows. 64 bytes are ample: 16x16 dots take 2 bytes by 16 rows, 32 in all.
std::vector<std::string> service_glyph(int kind, int width, int height, std::uint16_t code) {
    std::uint8_t rows[64];
    std::fill(std::begin(rows), std::end(rows), 0xAA);
    bios_font_call(routine_for(kind, width, height), code, rows);
    return bitmap_rows(rows, width, height);
}

// The directory mixes a complete 16-dot pair with a lone 7x14 font, showing that a size is offered
// by its own file and needs no partner.
TEST_F(FontService, AnswersExactlyForTheSizesOfTheFilesPresent) {
    font_directory fonts{"shnmk16.pcf.gz", "shnm8x16r.pcf.gz", "shnm7x14r.pcf.gz"};
    machine_set_font_directory(fonts.path);
    std::set<std::tuple<int, int, int>> expected{{1, 16, 16}, {0, 8, 16}, {0, 7, 14}};
    EXPECT_EQ(offered_sizes(), expected);

    far_address routine{0, 0};
    EXPECT_NE(bios_font_lookup(2, 16, 16, &routine), 0);
    // 16 + 256 is 272, whose low byte is 16 again; a lookup that cut the width to a byte would
    // wrongly accept it.
    EXPECT_NE(bios_font_lookup(1, 16 + 256, 16, &routine), 0);
}

TEST_F(FontService, DefaultDirectoryHasTheThreeShinonomePairs) {
    auto offered = offered_sizes();
    for (auto size :
         {std::tuple{1, 12, 12}, {1, 14, 14}, {1, 16, 16}, {0, 6, 12}, {0, 7, 14}, {0, 8, 16}})
        EXPECT_TRUE(offered.count(size)) << std::get<0>(size) << " " << std::get<1>(size);
    // Near misses: a valid size under the other kind, such as 8x16 asked for as full-width, and
    // sizes one dot off.
    for (auto size : {std::tuple{1, 8, 16}, {0, 16, 16}, {1, 15, 15}, {1, 16, 15}, {0, 8, 15}})
        EXPECT_FALSE(offered.count(size)) << std::get<0>(size) << " " << std::get<1>(size);
    EXPECT_TRUE(machine_kanji_fonts_available());
}

// Lone fonts don't count, nor do 16 dots full-width with 14 half-width. In the last case the
// 12-dot pair suffices, and the unpaired 16-dot font beside it does no harm.
TEST_F(FontService, AvailableOnlyWithAFullAndAHalfWidthFontOfOneHeight) {
    struct case_ {
        std::vector<const char*> files;
        bool available;
    } cases[] = {
        {{}, false},
        {{"shnmk16.pcf.gz"}, false},
        {{"shnm8x16r.pcf.gz"}, false},
        {{"shnmk16.pcf.gz", "shnm7x14r.pcf.gz"}, false},
        {{"shnmk14.pcf.gz", "shnm7x14r.pcf.gz"}, true},
        {{"shnmk12.pcf.gz", "shnm6x12r.pcf.gz", "shnmk16.pcf.gz"}, true},
    };
    for (const auto& c : cases) {
        // The file list is known only at run time and can't become an initializer_list, so the
        // directory starts empty and is linked by hand, before the service is pointed at it.
        font_directory fonts{};
        for (const char* file : c.files)
            fs::create_symlink(fs::path(system_font_directory) / file, fs::path(fonts.path) / file);
        machine_set_font_directory(fonts.path);
        EXPECT_EQ(machine_kanji_fonts_available(), c.available) << c.files.size() << " files";
    }
    machine_set_font_directory("/nonexistent/fonts");
    EXPECT_FALSE(machine_kanji_fonts_available());
    reset_font_service();
    EXPECT_TRUE(machine_kanji_fonts_available());
}

// Shift-JIS codes against their JIS X 0208 codes from the standard tables; the glyph read must
// be the font's own glyph for that code.
TEST_F(FontService, FullWidthGlyphsAreTheFontsGlyphsOfTheJisCode) {
    struct case_ {
        std::uint16_t shift_jis;
        std::uint32_t jis;
    } cases[] = {
        {0x889F, 0x3021},  // first level-1 kanji
        {0x817E, 0x215F},  // multiplication sign, trail byte below 0x80
        {0x8180, 0x2160},  // division sign, first trail byte above 0x7F
        {0x829F, 0x2421},  // hiragana small a: trail 0x9F moves to the even row
        {0x9FFC, 0x5E7E},  // last code of lead byte 0x9F
        {0xE040, 0x5F21},  // first code of lead byte 0xE0
        {0xEAA4, 0x7426},  // the font's last character
    };
    // The service takes Shift-JIS while the font file is indexed by JIS code, so a match proves
    // the conversion. For 0x889F, lead 0x88 gives rows 0x2F and 0x30; trail 0x9F picks the second
    // and becomes 0x9F - 0x7E = 0x21, hence 0x3021.
    for (int size : {12, 14, 16}) {
        std::string file = system_font_directory + "/shnmk" + std::to_string(size) + ".pcf.gz";
        for (const auto& c : cases) {
            auto expected = reference_glyph(file, c.jis, size, size);
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(size)) << std::hex << c.jis;
            EXPECT_EQ(service_glyph(1, size, size, c.shift_jis), expected)
                << size << " dots, code " << std::hex << c.shift_jis;
        }
    }
}

TEST_F(FontService, HalfWidthGlyphsAreTheFontsGlyphsOfTheByte) {
    const std::pair<int, int> sizes[] = {{6, 12}, {7, 14}, {8, 16}};
    for (auto [width, height] : sizes) {
        std::string file = system_font_directory + "/shnm" + std::to_string(width) + "x" +
                           std::to_string(height) + "r.pcf.gz";
        // Half-width codes index the font directly, without conversion. 0xA1 and 0xDF are the ends
        // of the half-width katakana range.
        for (std::uint16_t code : {0x41, 0x5C, 0x7E, 0xA1, 0xB1, 0xDF}) {
            auto expected = reference_glyph(file, code, width, height);
            ASSERT_EQ(expected.size(), static_cast<std::size_t>(height));
            EXPECT_EQ(service_glyph(0, width, height, code), expected)
                << width << "x" << height << " code " << std::hex << code;
        }
    }
}

TEST_F(FontService, CodesTheFontLacksGiveABlankGlyph) {
    const std::vector<std::string> blank16(16, std::string(16, '.'));
    const std::vector<std::string> blank8(16, std::string(8, '.'));
    EXPECT_EQ(service_glyph(1, 16, 16, 0x8540), blank16);  // JIS row 9 is empty
    EXPECT_EQ(service_glyph(1, 16, 16, 0x8820), blank16);  // not a trail byte
    EXPECT_EQ(service_glyph(1, 16, 16, 0x0041), blank16);  // one byte on the full-width routine
    EXPECT_EQ(service_glyph(0, 8, 16, 0x889F), blank8);    // two bytes on the half-width one
}

// The buffer must keep its 0x5A throughout, both for the null address and for a nonzero one that
// no lookup returned.
TEST_F(FontService, CallOfAnAddressThatIsNoRoutineWritesNothing) {
    std::uint8_t rows[32];
    std::fill(std::begin(rows), std::end(rows), 0x5A);
    bios_font_call(far_address{0, 0}, 0x889F, rows);
    bios_font_call(far_address{0x1234, 0x1010}, 0x889F, rows);
    for (std::uint8_t byte : rows) EXPECT_EQ(byte, 0x5A);
}

// The order matters: lookups and the availability check come first and must leave the count at 0,
// which relies on the reset in SetUp. The first glyph then opens one file, and repeating it adds
// neither an opening nor a rendering.
TEST_F(FontService, FilesAreOpenedAtTheFirstGlyphReadAndGlyphsRenderedOnce) {
    offered_sizes();
    EXPECT_TRUE(machine_kanji_fonts_available());
    EXPECT_EQ(font_files_opened(), 0);

    auto first = service_glyph(1, 16, 16, 0x889F);
    EXPECT_EQ(font_files_opened(), 1);
    int rendered = font_glyphs_rendered();
    EXPECT_EQ(service_glyph(1, 16, 16, 0x889F), first);
    EXPECT_EQ(font_glyphs_rendered(), rendered);
    EXPECT_EQ(font_files_opened(), 1);
}

// Offers a single size, 10x10 full-width, which the host fonts don't have, so an answer for it can
// only come from here.
class single_size_service : public font_service {
  public:
    bool has_glyphs(int kind, int width, int height) override {
        return kind == 1 && width == 10 && height == 10;
    }
    void read_glyph(int, int, int, std::uint16_t code, std::uint8_t* destination) override {
        // Kept so the test can see that the code arrives as passed, still in Shift-JIS.
        last_code = code;
        destination[0] = 0xC3;
    }
    std::uint16_t last_code = 0;
};

TEST_F(FontService, TestServiceReplacesTheHostFontsUntilRemovedOrReset) {
    single_size_service service;
    // With no host fonts to find, availability can only come from the installed service, which
    // counts as available even without a half-width size.
    font_directory empty{};
    machine_set_font_directory(empty.path);
    install_test_font_service(&service);
    EXPECT_TRUE(machine_kanji_fonts_available());
    far_address routine{0, 0};
    EXPECT_NE(bios_font_lookup(1, 16, 16, &routine), 0);
    ASSERT_EQ(bios_font_lookup(1, 10, 10, &routine), 0);
    std::uint8_t rows[20] = {};
    bios_font_call(routine, 0x889F, rows);
    EXPECT_EQ(service.last_code, 0x889F);
    EXPECT_EQ(rows[0], 0xC3);

    remove_test_font_service();
    EXPECT_FALSE(machine_kanji_fonts_available());  // the empty directory again
    install_test_font_service(&service);
    // Unlike removal, which falls back to the directory set earlier, a reset also restores the
    // default one, so 16x16 is found again. It also drops the pointer to the local service before
    // that goes out of scope.
    reset_font_service();  // the host fonts and the default directory
    EXPECT_NE(bios_font_lookup(1, 10, 10, &routine), 0);
    EXPECT_EQ(bios_font_lookup(1, 16, 16, &routine), 0);
}

}  // namespace
