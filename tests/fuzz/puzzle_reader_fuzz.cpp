// Loads whatever bytes the fuzzer hands over as a puzzle file of one form (FUZZ_FILE_NAME).
// Every input must end in a puzzle or in one of the reader's messages, within the model's
// limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/puzzle_model.h"
#include "kanji/kanji.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "puzzle_files/puzzle_reader.h"

namespace {

// Answers every message box at once.
class enter_front_end : public front_end {
  public:
    void present(screen_picture) override {}
    std::optional<std::uint16_t> next_key() override { return 0x1C0D; }
    void bell() override {}
    void wait(std::uint32_t) override {}
    std::optional<std::string> read_line(std::size_t) override { return std::string(); }
};

enter_front_end enter_keys;
std::string drive_root;
bool made_drive_root = false;

void remove_drive_root() {
    std::error_code ignored;
    if (made_drive_root) std::filesystem::remove_all(drive_root, ignored);
}

// One drive for the whole run: TAVIK_FUZZ_DIR when given, else a temporary directory.
void set_up_machine() {
    if (const char* given = std::getenv("TAVIK_FUZZ_DIR")) {
        drive_root = given;
        std::filesystem::create_directories(drive_root);
    } else {
        char pattern[] = "/tmp/tavik-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        drive_root = pattern;
        made_drive_root = true;
        std::atexit(remove_drive_root);
    }
    machine_reset();
    reset_kanji_font();
    if (!machine_map_drive('D', drive_root)) std::abort();
    dos_select_drive(4);
    dos_change_dir("D:\\");
    install_front_end(&enter_keys);
    bios_set_video_mode(6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (set_up_machine(), true);
    (void)ready;
    {
        std::ofstream out(drive_root + "/" FUZZ_FILE_NAME, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    reset_puzzle_model();
    char name[name_size] = FUZZ_FILE_NAME;
    int result = load_puzzle(name);

    bool sane = (result == 0 || result == 1) && row_count >= 3 && row_count <= max_rows &&
                col_count >= 3 && col_count <= max_columns && row_clue_slots >= 3 &&
                row_clue_slots <= max_clues && col_clue_slots >= 3 && col_clue_slots <= max_clues &&
                std::memchr(hint_text, 0, hint_size) != nullptr && std::strlen(hint_text) <= 49 &&
                std::strcmp(name, FUZZ_FILE_NAME) == 0;
    if (!sane) std::abort();
    for (std::uint8_t cell : board_cells)
        if (cell > cell_filled) std::abort();
    return 0;
}
