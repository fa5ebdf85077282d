// The front end without a window: a key script read as it is played, pictures and text
// read-backs of the screen taken when the game next asks for a key.

#include "frontends/headless/headless_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "frontends/headless/key_script.h"
#include "frontends/png_writer.h"
#include "platform/host.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

using picture_bytes = std::array<std::uint8_t, screen_row_bytes * screen_height>;

// Reads a script from a descriptor, a block at a time. A signal that ends the session ends a
// read that waits for a pipe, whether it arrives before the read or during it.
class descriptor_source {
  public:
    explicit descriptor_source(int descriptor) : descriptor_(descriptor) {}

    long operator()(char* buffer, std::size_t size) const {
        for (;;) {
            if (machine_end_signal() != 0) return key_script_interrupted;
            pollfd waits[2] = {{descriptor_, POLLIN, 0},
                               {machine_end_signal_descriptor(), POLLIN, 0}};
            int count = waits[1].fd >= 0 ? 2 : 1;
            if (poll(waits, count, -1) < 0) {
                if (errno == EINTR) continue;
                return key_script_read_failed;
            }
            if (count == 2 && waits[1].revents != 0) return key_script_interrupted;
            ssize_t got = read(descriptor_, buffer, size);
            if (got >= 0) return static_cast<long>(got);
            if (errno != EINTR && errno != EAGAIN) return key_script_read_failed;
        }
    }

  private:
    int descriptor_;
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

class headless_front_end : public script_front_end {
  public:
    headless_front_end(int descriptor, bool owned, std::string name)
        : descriptor_(descriptor),
          owned_(owned),
          reader_(descriptor_source(descriptor), std::move(name)) {}
    ~headless_front_end() override {
        if (owned_) close(descriptor_);
    }
    headless_front_end(const headless_front_end&) = delete;
    headless_front_end& operator=(const headless_front_end&) = delete;

    const std::string& script_complaint() const override { return late_complaint_; }

    void present(screen_picture) override {}

    // Pictures and text read-backs that stand before the next key show what the player sees
    // while the game waits for it.
    std::optional<std::uint16_t> next_key() override {
        key_script_step step;
        for (;;) {
            // A signal ends the run in order, as a closed window does.
            if (machine_end_signal() != 0) return std::nullopt;
            switch (reader_.next(&step)) {
                case key_script_reader::outcome::step:
                    if (step.what == key_script_step::key) return step.code;
                    take_picture(step);
                    continue;
                case key_script_reader::outcome::bad_script:
                    late_complaint_ = reader_.complaint();
                    return std::nullopt;
                case key_script_reader::outcome::read_failed:
                    late_complaint_ = "cannot read the rest of the key script";
                    return std::nullopt;
                case key_script_reader::outcome::end:
                case key_script_reader::outcome::interrupted:
                    return std::nullopt;
            }
        }
    }

    void bell() override {}
    void wait(std::uint32_t) override {}

  private:
    static void take_picture(const key_script_step& step) {
        bool written;
        if (step.what == key_script_step::text_shot) {
            written = write_text(step.file, machine_read_text_grid());
        } else {
            picture_bytes picture;
            machine_render_screen(picture);
            written = step.what == key_script_step::png_shot
                          ? write_one_bit_png(step.file, screen_width, screen_height, picture)
                          : write_pbm(step.file, picture);
        }
        if (!written) std::fprintf(stderr, "tavik: cannot write %s\n", step.file.c_str());
    }

    int descriptor_;
    bool owned_;
    key_script_reader reader_;
    std::string late_complaint_;
};

// A script in a regular file is checked whole before the game starts, a block at a time, so a
// fault late in it never leaves a game half played; a pipe can only be checked as it is played.
bool check_whole_script(int descriptor, const std::string& name, std::string* complaint) {
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    off_t start = lseek(descriptor, 0, SEEK_CUR);
    if (start < 0) return true;
    key_script_reader checker(descriptor_source(descriptor), name);
    key_script_step step;
    key_script_reader::outcome result;
    while ((result = checker.next(&step)) == key_script_reader::outcome::step) {
    }
    if (result == key_script_reader::outcome::bad_script) *complaint = checker.complaint();
    if (result == key_script_reader::outcome::read_failed)
        *complaint = "cannot read the key script " + name;
    if (lseek(descriptor, start, SEEK_SET) != start && complaint->empty())
        *complaint = "cannot read the key script " + name;
    return complaint->empty();
}

}  // namespace

std::unique_ptr<script_front_end> make_headless_front_end(const std::string& keys_file,
                                                          std::string* error) {
    auto give_up = [&](const std::string& complaint) -> std::unique_ptr<script_front_end> {
        if (error != nullptr) *error = complaint;
        return nullptr;
    };
    bool from_standard_input = keys_file == "-";
    std::string name = from_standard_input ? "standard input" : keys_file;
    int descriptor = from_standard_input ? 0 : open(keys_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return give_up("cannot read the key script " + keys_file);
    struct stat info;
    // A directory opens like a file but cannot be read.
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        if (!from_standard_input) close(descriptor);
        return give_up("cannot read the key script " + keys_file);
    }
    std::string complaint;
    if (!check_whole_script(descriptor, name, &complaint)) {
        if (!from_standard_input) close(descriptor);
        return give_up(complaint);
    }
    return std::make_unique<headless_front_end>(descriptor, !from_standard_input, name);
}
