#include "puzzle_tool/sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/puzzle_model.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "puzzle_tool/game_files.h"
#include "puzzle_tool/text_codes.h"

namespace {

constexpr const char* latin_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The sheet's geometry in points; the PNG draws it at png_scale pixels a point.
struct layout {
    static constexpr int cell = 20;
    static constexpr int row_slot = 18;     // width of one row clue
    static constexpr int column_slot = 15;  // height of one column clue
    static constexpr int margin = 24;
    static constexpr int clue_gap = 6;
    static constexpr int number_size = 11;
    static constexpr int title_size = 18;

    explicit layout(const puzzle_data& puzzle) {
        std::size_t row_slots = 1;
        std::size_t column_slots = 1;
        for (const auto& runs : puzzle.rows) row_slots = std::max(row_slots, runs.size());
        for (const auto& runs : puzzle.columns) column_slots = std::max(column_slots, runs.size());
        title_height = puzzle.hint.empty() ? 0 : 2 * title_size;
        grid_left = margin + static_cast<int>(row_slots) * row_slot + clue_gap;
        grid_top = margin + title_height + static_cast<int>(column_slots) * column_slot + clue_gap;
        width = grid_left + puzzle.width * cell + margin;
        height = grid_top + puzzle.height * cell + margin;
        columns = puzzle.width;
        rows = puzzle.height;
    }
    // Centre of clue i of n beside row r, and above column c.
    double row_clue_x(int i, int n) const {
        return grid_left - clue_gap - (n - i - 0.5) * row_slot;
    }
    double row_clue_y(int r) const { return grid_top + (r + 0.5) * cell; }
    double column_clue_x(int c) const { return grid_left + (c + 0.5) * cell; }
    double column_clue_y(int i, int n) const {
        return grid_top - clue_gap - (n - i - 0.5) * column_slot;
    }
    // Line weights: thin, every fifth, the frame.
    static double weight(int index, int count) {
        if (index == 0 || index == count) return 2.5;
        return index % 5 == 0 ? 1.8 : 0.6;
    }

    int title_height, grid_left, grid_top, width, height, columns, rows;
};

std::string xml_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string svg_sheet(const puzzle_data& puzzle, const picture* solution) {
    layout at(puzzle);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(at.width) +
           "pt\" height=\"" + std::to_string(at.height) + "pt\" viewBox=\"0 0 " +
           std::to_string(at.width) + " " + std::to_string(at.height) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<g font-family=\"DejaVu Sans, sans-serif\" text-anchor=\"middle\">\n";
    if (!puzzle.hint.empty())
        svg += "<text x=\"" + number(at.width / 2.0) + "\" y=\"" +
               number(layout::margin + layout::title_size) + "\" font-size=\"" +
               std::to_string(layout::title_size) + "\">" +
               xml_text(shift_jis_to_utf8(puzzle.hint).text) + "</text>\n";
    if (solution != nullptr)
        for (int r = 0; r < at.rows; ++r)
            for (int c = 0; c < at.columns; ++c)
                if (solution->at(r, c))
                    svg += "<rect x=\"" + std::to_string(at.grid_left + c * layout::cell) +
                           "\" y=\"" + std::to_string(at.grid_top + r * layout::cell) +
                           "\" width=\"20\" height=\"20\" fill=\"#222\"/>\n";
    auto clue = [&svg](double x, double y, int value) {
        svg += "<text x=\"" + number(x) + "\" y=\"" + number(y + layout::number_size * 0.36) +
               "\" font-size=\"" + std::to_string(layout::number_size) + "\">" +
               std::to_string(value) + "</text>\n";
    };
    for (int r = 0; r < at.rows; ++r) {
        int n = static_cast<int>(puzzle.rows[r].size());
        for (int i = 0; i < n; ++i) clue(at.row_clue_x(i, n), at.row_clue_y(r), puzzle.rows[r][i]);
    }
    for (int c = 0; c < at.columns; ++c) {
        int n = static_cast<int>(puzzle.columns[c].size());
        for (int i = 0; i < n; ++i)
            clue(at.column_clue_x(c), at.column_clue_y(i, n), puzzle.columns[c][i]);
    }
    svg += "</g>\n<g stroke=\"black\" stroke-linecap=\"square\">\n";
    int right = at.grid_left + at.columns * layout::cell;
    int bottom = at.grid_top + at.rows * layout::cell;
    for (int c = 0; c <= at.columns; ++c) {
        int x = at.grid_left + c * layout::cell;
        svg += "<line x1=\"" + std::to_string(x) + "\" y1=\"" + std::to_string(at.grid_top) +
               "\" x2=\"" + std::to_string(x) + "\" y2=\"" + std::to_string(bottom) +
               "\" stroke-width=\"" + number(layout::weight(c, at.columns)) + "\"/>\n";
    }
    for (int r = 0; r <= at.rows; ++r) {
        int y = at.grid_top + r * layout::cell;
        svg += "<line x1=\"" + std::to_string(at.grid_left) + "\" y1=\"" + std::to_string(y) +
               "\" x2=\"" + std::to_string(right) + "\" y2=\"" + std::to_string(y) +
               "\" stroke-width=\"" + number(layout::weight(r, at.rows)) + "\"/>\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

// A grey picture, 0 black and 255 white.
class canvas {
  public:
    canvas(int width, int height) : width_(width), height_(height), pixels_(width * height, 255) {}

    void darken(int x, int y, int ink) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        std::uint8_t& pixel = pixels_[y * width_ + x];
        pixel = static_cast<std::uint8_t>(std::min<int>(pixel, 255 - ink));
    }
    void fill(int left, int top, int right, int bottom, int ink) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) darken(x, y, ink);
    }
    void write_png(const std::string& path) const;
    int width() const { return width_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

void canvas::write_png(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw tool_error(path + ": cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw tool_error(path + ": cannot write the PNG");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width_), static_cast<png_uint_32>(height_), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels_.data() + y * width_));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) throw tool_error(path + ": cannot write the PNG");
}

// Text drawn with DejaVu Sans through FreeType.
class latin_text {
  public:
    latin_text() {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, latin_font, 0, &face_) != 0)
            throw tool_error(std::string("cannot load the font ") + latin_font +
                             " (install fonts-dejavu-core)");
    }
    ~latin_text() {
        if (face_ != nullptr) FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    latin_text(const latin_text&) = delete;
    latin_text& operator=(const latin_text&) = delete;

    // Draws text centred on x, its digits' middle at y, size pixels tall.
    void draw(canvas& page, const std::string& text, double x, double y, int size) {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
        double advance = 0;
        for (char c : text) {
            if (FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_DEFAULT) == 0)
                advance += face_->glyph->advance.x / 64.0;
        }
        double pen = x - advance / 2;
        int baseline = static_cast<int>(std::lround(y + size * 0.36));
        for (char c : text) {
            if (FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot glyph = face_->glyph;
            int left = static_cast<int>(std::lround(pen)) + glyph->bitmap_left;
            int top = baseline - glyph->bitmap_top;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
                for (unsigned column = 0; column < glyph->bitmap.width; ++column)
                    page.darken(left + static_cast<int>(column), top + static_cast<int>(row),
                                glyph->bitmap.buffer[row * glyph->bitmap.pitch + column]);
            pen += glyph->advance.x / 64.0;
        }
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

bool has_two_byte_characters(const std::string& text) {
    for (char c : text)
        if (is_lead_byte(static_cast<std::uint8_t>(c))) return true;
    return false;
}

// A Shift-JIS hint drawn with the game's 16-dot kanji glyphs, each dot a square of dot pixels,
// centred on x with its top at top.
void draw_kanji_title(canvas& page, const std::string& hint, int x, int top, int dot) {
    far_address wide{};
    far_address narrow{};
    if (!machine_kanji_fonts_available() || bios_font_lookup(1, 16, 16, &wide) != 0 ||
        bios_font_lookup(0, 8, 16, &narrow) != 0)
        throw tool_error("no Japanese bitmap font for the hint (install xfonts-shinonome)");
    int columns = 0;
    for (std::size_t i = 0; i < hint.size(); ++i)
        columns +=
            is_lead_byte(static_cast<std::uint8_t>(hint[i])) && i + 1 < hint.size() ? (++i, 2) : 1;
    int pen = x - columns * 8 * dot / 2;
    for (std::size_t i = 0; i < hint.size(); ++i) {
        auto byte = static_cast<std::uint8_t>(hint[i]);
        bool two = is_lead_byte(byte) && i + 1 < hint.size();
        std::uint16_t code = byte;
        if (two)
            code = static_cast<std::uint16_t>(byte << 8 | static_cast<std::uint8_t>(hint[++i]));
        std::uint8_t bits[32] = {};
        bios_font_call(two ? wide : narrow, code, bits);
        int glyph_width = two ? 16 : 8;
        int row_bytes = glyph_width / 8;
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < glyph_width; ++column)
                if ((bits[row * row_bytes + column / 8] >> (7 - column % 8)) & 1)
                    page.fill(pen + column * dot, top + row * dot, pen + (column + 1) * dot,
                              top + (row + 1) * dot, 255);
        pen += glyph_width * dot;
    }
}

constexpr int png_scale = 3;  // pixels a point: 20-point cells of 60 pixels

void png_sheet(const puzzle_data& puzzle, const picture* solution, const std::string& path) {
    layout at(puzzle);
    const int s = png_scale;
    canvas page(at.width * s, at.height * s);
    latin_text font;
    if (!puzzle.hint.empty()) {
        if (has_two_byte_characters(puzzle.hint))
            draw_kanji_title(page, puzzle.hint, at.width * s / 2, layout::margin * s, 2);
        else
            font.draw(page, puzzle.hint, at.width * s / 2.0,
                      (layout::margin + layout::title_size * 0.6) * s, layout::title_size * s);
    }
    if (solution != nullptr)
        for (int r = 0; r < at.rows; ++r)
            for (int c = 0; c < at.columns; ++c)
                if (solution->at(r, c)) {
                    int x = (at.grid_left + c * layout::cell) * s;
                    int y = (at.grid_top + r * layout::cell) * s;
                    page.fill(x, y, x + layout::cell * s, y + layout::cell * s, 0xDD);
                }
    for (int r = 0; r < at.rows; ++r) {
        int n = static_cast<int>(puzzle.rows[r].size());
        for (int i = 0; i < n; ++i)
            font.draw(page, std::to_string(puzzle.rows[r][i]), at.row_clue_x(i, n) * s,
                      at.row_clue_y(r) * s, layout::number_size * s);
    }
    for (int c = 0; c < at.columns; ++c) {
        int n = static_cast<int>(puzzle.columns[c].size());
        for (int i = 0; i < n; ++i)
            font.draw(page, std::to_string(puzzle.columns[c][i]), at.column_clue_x(c) * s,
                      at.column_clue_y(i, n) * s, layout::number_size * s);
    }
    int right = (at.grid_left + at.columns * layout::cell) * s;
    int bottom = (at.grid_top + at.rows * layout::cell) * s;
    for (int c = 0; c <= at.columns; ++c) {
        int x = (at.grid_left + c * layout::cell) * s;
        int half =
            std::max(1, static_cast<int>(std::lround(layout::weight(c, at.columns) * s))) / 2;
        page.fill(x - half, at.grid_top * s - half, x - half + std::max(1, 2 * half), bottom + half,
                  255);
    }
    for (int r = 0; r <= at.rows; ++r) {
        int y = (at.grid_top + r * layout::cell) * s;
        int half = std::max(1, static_cast<int>(std::lround(layout::weight(r, at.rows) * s))) / 2;
        page.fill(at.grid_left * s - half, y - half, right + half, y - half + std::max(1, 2 * half),
                  255);
    }
    page.write_png(path);
}

std::string lower_extension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

void print_sheet(const puzzle_data& puzzle, const picture* solution, const std::string& path) {
    std::string extension = lower_extension(path);
    if (extension == ".svg") {
        write_host_file(path, svg_sheet(puzzle, solution));
        return;
    }
    if (extension != ".png") throw tool_error(path + ": a sheet is an .svg or a .png file");
    // Built beside the target and moved into place, so that a failure leaves nothing.
    std::string building = path + ".part";
    try {
        png_sheet(puzzle, solution, building);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(building, ignored);
        throw;
    }
    std::error_code error;
    std::filesystem::rename(building, path, error);
    if (error) throw tool_error(path + ": cannot write: " + error.message());
}
