// The front end without a window: a key script read in full before the game starts, pictures
// and text read-backs of the screen taken when the game next asks for a key.

#include "frontends/headless/headless_front_end.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <vector>

#include "frontends/png_writer.h"
#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

constexpr std::uint16_t enter_key = 0x1C0D;
constexpr std::uint16_t escape_key = 0x011B;

struct script_step {
    enum kind { key, png_shot, pbm_shot, text_shot } what;
    std::uint16_t code = 0;
    std::string file;
};

using picture_bytes = std::array<std::uint8_t, screen_row_bytes * screen_height>;

bool ends_with(const std::string& text, const char* suffix) {
    std::string tail(suffix);
    if (text.size() < tail.size()) return false;
    for (std::size_t index = 0; index < tail.size(); ++index) {
        char c = text[text.size() - tail.size() + index];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[index]) return false;
    }
    return true;
}

// A character of a quoted text: printable ASCII as its US key; other bytes (Shift-JIS) as
// typed through an input method, with no scan code.
std::uint16_t code_for_typed_byte(unsigned char byte) {
    if (auto code = key_code_for_character(byte)) return *code;
    return byte;
}

class script_parser {
  public:
    script_parser(const std::string& text, const std::string& name) : text_(text), name_(name) {}

    bool parse(std::vector<script_step>* steps, std::string* error) {
        while (skip_space_and_comments()) {
            int token_line = line_;
            if (text_[at_] == '"') {
                if (!read_quoted(steps, error)) return false;
                continue;
            }
            std::size_t start = at_;
            while (at_ < text_.size() && !is_space(text_[at_]) && text_[at_] != '#') ++at_;
            std::string token = text_.substr(start, at_ - start);
            if (!add_token(token, steps)) {
                *error = where(token_line) + "unknown key script token \"" + token + "\"";
                return false;
            }
        }
        return true;
    }

  private:
    static bool is_space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }

    std::string where(int line) const { return name_ + " line " + std::to_string(line) + ": "; }

    // False at the end of the script.
    bool skip_space_and_comments() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') ++line_;
            if (is_space(c)) {
                ++at_;
            } else if (c == '#') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    // "text" types each of its characters; \" and \\ stand for the quote and the backslash.
    bool read_quoted(std::vector<script_step>* steps, std::string* error) {
        int start_line = line_;
        std::size_t start = at_;
        // The text as written so far, to name it in a complaint.
        auto token = [this, start] { return " in " + text_.substr(start, at_ - start); };
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_];
            if (c == '\\' && at_ + 1 < text_.size() &&
                (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\')) {
                c = text_[++at_];
            }
            // The line end belongs to the line that the text starts on.
            if (c == '\n' || c == '\r' || c == '\t') {
                *error = where(start_line) +
                         "a quoted text cannot hold a line end or tab (use Enter or Tab)" + token();
                return false;
            }
            steps->push_back(
                {script_step::key, code_for_typed_byte(static_cast<unsigned char>(c)), {}});
            ++at_;
        }
        if (at_ >= text_.size()) {
            *error = where(start_line) + "quoted text without its closing \"" + token();
            return false;
        }
        ++at_;
        return true;
    }

    static bool add_token(const std::string& token, std::vector<script_step>* steps) {
        if (token.rfind("shot=", 0) == 0) {
            std::string file = token.substr(5);
            if (ends_with(file, ".png") && file.size() > 4) {
                steps->push_back({script_step::png_shot, 0, file});
                return true;
            }
            if (ends_with(file, ".pbm") && file.size() > 4) {
                steps->push_back({script_step::pbm_shot, 0, file});
                return true;
            }
            return false;
        }
        if (token.rfind("text=", 0) == 0) {
            if (token.size() == 5) return false;
            steps->push_back({script_step::text_shot, 0, token.substr(5)});
            return true;
        }
        auto code = key_code_for_name(token);
        if (!code) return false;
        steps->push_back({script_step::key, *code, {}});
        return true;
    }

    const std::string& text_;
    const std::string& name_;
    std::size_t at_ = 0;
    int line_ = 1;
};

bool write_pbm(const std::string& file, const picture_bytes& picture) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    std::fprintf(out, "P4\n%d %d\n", screen_width, screen_height);
    // In a PBM a 1 bit is black: lit pixels are 0 bits.
    picture_bytes inverted;
    for (std::size_t index = 0; index < picture.size(); ++index) {
        inverted[index] = static_cast<std::uint8_t>(~picture[index]);
    }
    bool written = std::fwrite(inverted.data(), 1, inverted.size(), out) == inverted.size();
    return std::fclose(out) == 0 && written;
}

bool write_text(const std::string& file, const std::string& grid) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return false;
    bool written = std::fwrite(grid.data(), 1, grid.size(), out) == grid.size();
    return std::fclose(out) == 0 && written;
}

// A directory opens like a file but fails at the first read, so the read itself is checked.
bool read_whole_file(const std::string& file, std::string* text) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, in)) > 0) text->append(block, count);
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed;
}

class headless_front_end : public front_end {
  public:
    explicit headless_front_end(std::vector<script_step> steps) : steps_(std::move(steps)) {}

    void present(screen_picture) override {}

    std::optional<std::uint16_t> next_key() override {
        take_pictures();
        // A signal ends the run in order, as a closed window does.
        if (machine_end_signal() != 0 || next_ >= steps_.size()) return std::nullopt;
        return steps_[next_++].code;
    }

    void bell() override {}
    void wait(std::uint32_t) override {}

    // The keys up to Enter form the line, edited as at the DOS prompt: Backspace takes back a
    // character, Esc the whole line; the echo goes to the console.
    std::optional<std::string> read_line(std::size_t max_bytes) override {
        std::string line;
        for (;;) {
            std::optional<std::uint16_t> key = next_key();
            if (!key) return std::nullopt;
            unsigned char character = *key & 0xFF;
            if (*key == enter_key || character == '\r') return line;
            if (*key == escape_key) {
                std::string erase;
                for (std::size_t index = 0; index < line.size(); ++index) erase += "\b \b";
                line.clear();
                console_write_bytes(erase.data(), erase.size());
                continue;
            }
            if (character == 0x08) {
                if (line.empty()) continue;
                line.pop_back();
                console_write("\b \b");
                continue;
            }
            if (character < 0x20 || character == 0x7F) continue;
            if (line.size() >= max_bytes) {
                console_direct_output(7);
                continue;
            }
            line += static_cast<char>(character);
            console_write_bytes(line.data() + line.size() - 1, 1);
        }
    }

  private:
    // Pictures and text read-backs that stand before the next key show what the player sees
    // while the game waits for it.
    void take_pictures() {
        while (next_ < steps_.size() && steps_[next_].what != script_step::key) {
            const script_step& step = steps_[next_++];
            bool written;
            if (step.what == script_step::text_shot) {
                written = write_text(step.file, machine_read_text_grid());
            } else {
                picture_bytes picture;
                machine_render_screen(picture);
                written = step.what == script_step::png_shot
                              ? write_one_bit_png(step.file, screen_width, screen_height, picture)
                              : write_pbm(step.file, picture);
            }
            if (!written) std::fprintf(stderr, "tavik: cannot write %s\n", step.file.c_str());
        }
    }

    std::vector<script_step> steps_;
    std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<front_end> make_headless_front_end(const std::string& keys_file,
                                                   std::string* error) {
    auto give_up = [&](const std::string& complaint) -> std::unique_ptr<front_end> {
        if (error != nullptr) *error = complaint;
        return nullptr;
    };

    std::string text;
    std::string name = keys_file == "-" ? "standard input" : keys_file;
    if (keys_file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (!read_whole_file(keys_file, &text)) {
        return give_up("cannot read the key script " + keys_file);
    }
    std::vector<script_step> steps;
    std::string complaint;
    script_parser parser(text, name);
    if (!parser.parse(&steps, &complaint)) return give_up(complaint);
    return std::make_unique<headless_front_end>(std::move(steps));
}
