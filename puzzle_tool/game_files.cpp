#include "puzzle_tool/game_files.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/puzzle_model.h"
#include "kanji/kanji.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "puzzle_files/puzzle_reader.h"
#include "puzzle_files/puzzle_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr char tool_drive = 'D';
constexpr std::uint16_t enter_key = 0x1C0D;

std::vector<std::string> caught_messages;

std::string without_frame(const std::string& text) {
    std::size_t first = text.find_first_not_of(" ?");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" ?") - first + 1);
}

// A message box waits for a key: its first line is read back from the screen (text row 12)
// and the box is answered with Enter.
class catching_front_end : public front_end {
  public:
    void present(screen_picture) override {}
    std::optional<std::uint16_t> next_key() override {
        std::string grid = machine_read_text_grid();
        caught_messages.push_back(without_frame(grid.substr(12 * 81, 80)));
        return enter_key;
    }
    void bell() override {}
    void wait(std::uint32_t) override {}
};

catching_front_end catcher;

std::string upper_extension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// A scratch directory beside target, removed when it goes out of scope.
class scratch_directory {
  public:
    explicit scratch_directory(const fs::path& beside) {
        std::string pattern = (beside / ".tavik-puzzle-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw tool_error("cannot write in " + beside.string() + ": " + std::strerror(errno));
        path = pattern;
    }
    ~scratch_directory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    fs::path path;
};

}  // namespace

tool_machine::tool_machine() {
    machine_reset();
    reset_puzzle_model();
    reset_kanji_font();
    install_front_end(&catcher);
    bios_set_video_mode(6);
    caught_messages.clear();
}

tool_machine::~tool_machine() {
    install_front_end(nullptr);
    machine_reset();
}

std::vector<std::string> take_messages() {
    std::vector<std::string> messages;
    messages.swap(caught_messages);
    return messages;
}

void refuse_binary(const std::string& path, const std::string& bytes) {
    std::size_t nul = bytes.find('\0');
    if (nul == std::string::npos) return;
    std::size_t line = 1;
    for (std::size_t i = 0; i < nul; ++i) line += bytes[i] == '\n';
    throw tool_error(path + ": line " + std::to_string(line) +
                     ": a NUL byte: this is a binary file, not a puzzle");
}

std::string read_host_file(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) throw tool_error(path + ": is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw tool_error(path + ": cannot open: " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_host_file(const std::string& path, const std::string& bytes) {
    std::string building = path + ".part";
    std::ofstream file(building, std::ios::binary | std::ios::trunc);
    file << bytes;
    file.close();
    std::error_code error;
    if (file) fs::rename(building, path, error);
    if (!file || error) {
        std::error_code ignored;
        fs::remove(building, ignored);
        throw tool_error(path + ": cannot write" + (error ? ": " + error.message() : ""));
    }
}

std::string enter_directory_of(const std::string& path) {
    fs::path host = fs::absolute(path).lexically_normal();
    fs::path directory = host.parent_path();
    if (!machine_map_drive(tool_drive, directory.string()))
        throw tool_error(path + ": cannot open its directory");
    dos_select_drive(tool_drive - 'A' + 1);
    const char root[] = {tool_drive, ':', '\\', '\0'};
    dos_change_dir(root);

    std::error_code error;
    dos_find_data found;
    for (int more =
             dos_find_first("*.*", dos_attr_archive | dos_attr_read_only | dos_attr_hidden, &found);
         more == 0; more = dos_find_next(&found)) {
        if ((found.attribute & dos_attr_directory) != 0) continue;
        if (fs::equivalent(machine_host_path(found.name), host, error)) return found.name;
    }
    throw tool_error(path + ": the game cannot open this file under a DOS name");
}

puzzle_data read_game_puzzle(const std::string& path) {
    refuse_binary(path, read_host_file(path));
    std::string dos_name = enter_directory_of(path);
    char name[name_size];
    copy_text(name, dos_name.c_str(), name_size);
    take_messages();
    int result = load_puzzle(name);
    std::vector<std::string> messages = take_messages();
    if (result != 0)
        throw tool_error(path + ": " +
                         (messages.empty() ? "the game cannot read it" : messages[0]));
    return take_from_model();
}

void write_game_puzzle(const puzzle_data& puzzle, const std::string& path) {
    fs::path target = fs::absolute(path).lexically_normal();
    bool grid_form = upper_extension(path) == ".TXT";
    scratch_directory scratch(target.parent_path());
    if (!machine_map_drive(tool_drive, scratch.path.string()))
        throw tool_error(path + ": cannot write there");
    dos_select_drive(tool_drive - 'A' + 1);
    const char root[] = {tool_drive, ':', '\\', '\0'};
    dos_change_dir(root);

    store_in_model(puzzle);
    char name[name_size];
    copy_text(name, grid_form ? "PUZZLE.TXT" : "PUZZLE.PZQ", name_size);
    take_messages();
    write_puzzle(name);
    std::vector<std::string> messages = take_messages();
    fs::path written = scratch.path / name;
    if (!messages.empty() || !fs::exists(written))
        throw tool_error(path + ": " + (messages.empty() ? "file not write" : messages[0]));
    std::error_code error;
    fs::rename(written, target, error);
    if (error) throw tool_error(path + ": cannot write: " + error.message());
}

std::string answer_name_for(const std::string& dos_name) {
    char name[name_size];
    copy_text(name, dos_name.c_str(), name_size);
    replace_extension(name, answer_extension, name_size);
    return name;
}
