// SPDX-License-Identifier: MIT
// Writes the kanji glyph tables of the web edition: for every glyph size the game may ask for
// that the host's Japanese fonts have, the glyphs the machine's font service gives, cut into the
// blocks the page fetches (glyph_blocks.h), and a source file that tells the page's font
// service which sizes there are.
//
// make_glyph_blocks FONT_DIR OUT_DIR SIZES_SOURCE
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/web/glyph_blocks.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

// The sizes the game's kanji code tries: full-width 12 to 16 dots wide, 11 to 16 high, the
// half-width ones half as wide.
constexpr int lowest = 11, highest = 16;
constexpr int narrowest[] = {6, 12}, widest[] = {8, 16};

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

bool write_blocks(const std::string& out_dir, int kind, int width, int height,
                  far_address routine) {
    const int bytes = glyph_bytes_of(width, height);
    const int blocks = kind == 0 ? 1 : glyph_block_count;
    for (int block = 0; block < blocks; ++block) {
        std::vector<std::uint8_t> table(static_cast<std::size_t>(glyphs_in_block(kind)) * bytes);
        for (int index = 0; index < glyphs_in_block(kind); ++index) {
            std::uint16_t code;
            if (kind == 0) {
                code = static_cast<std::uint16_t>(index);
            } else {
                int lead = block * glyph_leads_per_block + index / glyph_trail_bytes;
                code = static_cast<std::uint16_t>(glyph_lead_at(lead) << 8 |
                                                  (0x40 + index % glyph_trail_bytes));
            }
            bios_font_call(routine, code, &table[static_cast<std::size_t>(index) * bytes]);
        }
        if (!write_file(out_dir + "/" + glyph_block_file(kind, width, height, block), table))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_glyph_blocks FONT_DIR OUT_DIR SIZES_SOURCE\n", stderr);
        return 2;
    }
    machine_reset();
    machine_set_font_directory(argv[1]);
    std::string out_dir = argv[2];
    std::error_code failure;
    std::filesystem::create_directories(out_dir + "/glyphs", failure);
    std::string sizes;
    int tables = 0;
    for (int kind = 0; kind <= 1; ++kind) {
        for (int width = narrowest[kind]; width <= widest[kind]; ++width) {
            for (int height = lowest; height <= highest; ++height) {
                far_address routine{};
                if (bios_font_lookup(kind, width, height, &routine) != 0) continue;
                if (!write_blocks(out_dir, kind, width, height, routine)) {
                    std::fprintf(stderr, "make_glyph_blocks: cannot write into %s\n",
                                 out_dir.c_str());
                    return 1;
                }
                sizes += "    {" + std::to_string(kind) + ", " + std::to_string(width) + ", " +
                         std::to_string(height) + "},\n";
                ++tables;
            }
        }
    }
    std::string source =
        "// Made by make_glyph_blocks: the glyph sizes whose tables the page can fetch.\n"
        "#include \"frontends/web/web_fonts.h\"\n\n"
        "const web_glyph_size web_glyph_sizes[] = {\n" +
        sizes + "    {-1, 0, 0},\n};\n";
    std::vector<std::uint8_t> bytes(source.begin(), source.end());
    if (!write_file(argv[3], bytes)) {
        std::fprintf(stderr, "make_glyph_blocks: cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("make_glyph_blocks: %d glyph tables\n", tables);
    return 0;
}
