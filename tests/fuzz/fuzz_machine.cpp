/*
 * Builds one shared machine on first use and gives fuzz targets file access and a property check
 * on top of it. Reading or writing a file goes through fuzz_drive, so the set-up has happened
 * before the path is used. Files are written straight to the host directory that is mapped as D:,
 * where the machine's own file calls find them.
 */
#include "tests/fuzz/fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "kanji/kanji.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

class enter_front_end : public front_end {
  public:
    void present(screen_picture) override {}
    // A key is ready at every call, so code waiting for one cannot hang the run.
    std::optional<std::uint16_t> next_key() override { return 0x1C0D; }
    void bell() override {}
    void wait(std::uint32_t) override {}
};

enter_front_end enter_keys;
std::string drive_root;
bool made_drive_root = false;

void remove_drive_root() {
    // A directory named by TAVIK_FUZZ_DIR is left alone, and the error code keeps a failed removal
    // from throwing during exit.
    std::error_code ignored;
    if (made_drive_root) std::filesystem::remove_all(drive_root, ignored);
}

void set_up_machine() {
    if (const char* given = std::getenv("TAVIK_FUZZ_DIR")) {
        drive_root = given;
        std::filesystem::create_directories(drive_root);
    } else {
        // mkdtemp writes the name into the pattern, so this must be an array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/tavik-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        drive_root = pattern;
        made_drive_root = true;
        std::atexit(remove_drive_root);
    }
    machine_reset();
    reset_kanji_font();
    if (!machine_map_drive('D', drive_root)) std::abort();
    // Drives count from 1 for A:, so 4 is D:.
    dos_select_drive(4);
    dos_change_dir("D:\\");
    install_front_end(&enter_keys);
    bios_set_video_mode(6);
}

}  // namespace

const std::string& fuzz_drive() {
    // A local static is initialised once, so later calls skip the set-up.
    static const bool ready = (set_up_machine(), true);
    (void)ready;
    return drive_root;
}

void write_fuzz_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(fuzz_drive() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_fuzz_file(const std::string& name) {
    std::ifstream in(fuzz_drive() + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void fuzz_check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    // Aborting makes the fuzzer record the input as a crash.
    std::abort();
}
