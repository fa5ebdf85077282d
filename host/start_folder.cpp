#include "host/start_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "browser/puzzle_list.h"
#include "core/puzzle_model.h"
#include "kanji/kanji.h"
#include "platform/front_end.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "puzzle_files/puzzle_reader.h"

namespace fs = std::filesystem;

namespace {

bool ends_with_any_case(const std::string& text, const char* suffix) {
    std::size_t length = std::strlen(suffix);
    if (text.size() < length) return false;
    for (std::size_t index = 0; index < length; ++index) {
        char c = text[text.size() - length + index];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != suffix[index]) return false;
    }
    return true;
}

bool same_any_case(const std::string& name, const char* wanted) {
    return name.size() == std::strlen(wanted) && ends_with_any_case(name, wanted);
}

bool is_puzzle_file_name(const std::string& name) {
    return ends_with_any_case(name, ".PZQ") || ends_with_any_case(name, ".TXT");
}

std::optional<std::string> real_path(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string text = resolved;
    std::free(resolved);
    return text;
}

std::string working_directory() {
    char* working = getcwd(nullptr, 0);
    if (working == nullptr) return {};
    std::string text = working;
    std::free(working);
    return text;
}

bool can_read_directory(const std::string& path) {
    return access(path.c_str(), R_OK | X_OK) == 0;
}

// A directory the game may start in. what names it in a complaint.
std::optional<std::string> usable_directory(const std::string& path, const std::string& what,
                                            std::string* error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *error = what + ": " + (errno == ENOENT ? "no such directory" : std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = what + " is not a directory";
        return std::nullopt;
    }
    std::optional<std::string> resolved = real_path(path);
    if (!resolved || !can_read_directory(*resolved)) {
        *error = what + ": cannot read the directory" + (what == path ? "" : " " + path);
        return std::nullopt;
    }
    return resolved;
}

// The window starts where the player is when that looks like a place of puzzles, as on DOS.
bool holds_puzzles_or_settings(const std::string& directory) {
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, failure)) {
        std::string name = entry.path().filename().string();
        if (same_any_case(name, "TAVIK.ENV") || ends_with_any_case(name, ".PZQ")) return true;
    }
    return false;
}

// A folder that does not exist yet can be made when its nearest existing ancestor is a
// directory we may write in.
bool can_make_directory(const std::string& path, std::string* reason) {
    fs::path ancestor = fs::path(path).parent_path();
    std::error_code failure;
    while (!ancestor.empty() && !fs::exists(fs::symlink_status(ancestor, failure))) {
        if (ancestor == ancestor.root_path()) break;
        ancestor = ancestor.parent_path();
    }
    struct stat info;
    if (stat(ancestor.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *reason = ancestor.string() + " is not a directory";
        return false;
    }
    if (access(ancestor.c_str(), W_OK | X_OK) != 0) {
        *reason = std::string(std::strerror(errno)) + " in " + ancestor.string();
        return false;
    }
    return true;
}

struct place {
    std::string folder;
    std::string named_by;
};

// Every place the command line names must be the same one.
bool settle(place* chosen, const std::string& folder, const std::string& named_by,
            std::string* error) {
    if (chosen->folder.empty()) {
        *chosen = {folder, named_by};
        return true;
    }
    if (chosen->folder == folder) return true;
    *error = named_by + " is not in " + chosen->folder + " (named by " + chosen->named_by + ")";
    return false;
}

}  // namespace

std::optional<start_folder_choice> choose_start_folder(const std::string& folder_option,
                                                       const std::vector<std::string>& arguments,
                                                       bool window, std::string* error) {
    start_folder_choice choice;
    place chosen;
    if (!folder_option.empty()) {
        std::string what = "--folder=" + folder_option;
        auto folder = usable_directory(folder_option, what, error);
        if (!folder || !settle(&chosen, *folder, what, error)) return std::nullopt;
    }
    for (const std::string& argument : arguments) {
        // A "/" at the start is a switch ("/H"); one further on makes a host path.
        struct stat info;
        if (argument.find('/', 1) == std::string::npos || stat(argument.c_str(), &info) != 0) {
            choice.game_arguments.push_back(argument);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            auto folder = usable_directory(argument, argument, error);
            if (!folder || !settle(&chosen, *folder, argument, error)) return std::nullopt;
            continue;
        }
        fs::path given(argument);
        std::string parent = given.parent_path().empty() ? "." : given.parent_path().string();
        auto folder = usable_directory(parent, argument, error);
        if (!folder || !settle(&chosen, *folder, argument, error)) return std::nullopt;
        std::string dos_name = machine_dos_name(*folder, given.filename().string());
        if (dos_name.empty()) {
            *error = argument + ": the game cannot see this file (a name it cannot show)";
            return std::nullopt;
        }
        choice.game_arguments.push_back(dos_name);
    }
    if (!chosen.folder.empty()) {
        choice.folder = chosen.folder;
        return choice;
    }

    std::string working = working_directory();
    if (working.empty()) {
        *error = "cannot read the working directory";
        return std::nullopt;
    }
    // A script never depends on the player's folder.
    if (!window || holds_puzzles_or_settings(working)) {
        choice.folder = working;
        return choice;
    }
    std::string player = player_folder_path();
    if (player.empty()) {
        *error = "no folder to play in: neither XDG_DATA_HOME nor HOME is set";
        return std::nullopt;
    }
    struct stat info;
    if (stat(player.c_str(), &info) == 0) {
        auto folder = usable_directory(player, "the player's folder " + player, error);
        if (!folder) return std::nullopt;
        choice.folder = *folder;
        return choice;
    }
    std::string reason;
    if (!can_make_directory(player, &reason)) {
        *error = "cannot make the player's folder " + player + ": " + reason;
        return std::nullopt;
    }
    choice.folder = player;
    choice.make_player_folder = true;
    return choice;
}

std::string player_folder_path() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only as an absolute path; a relative one is ignored.
    if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/tavik";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share/tavik";
}

std::string bundled_puzzle_folder() {
#ifdef __EMSCRIPTEN__
    // The web edition's puzzles are packed into its file system.
    return "/share/games/tavik/puzzles";
#endif
    std::optional<std::string> binary = real_path("/proc/self/exe");
    if (!binary) return {};
    fs::path binary_directory = fs::path(*binary).parent_path();
    fs::path installed = binary_directory / ".." / "share" / "games" / "tavik" / "puzzles";
    std::error_code failure;
    if (fs::is_directory(installed, failure)) return real_path(installed.string()).value_or("");
#ifdef TAVIK_BUILD_DIR
    // A binary that was built and not installed plays the source tree's puzzles.
    if (real_path(TAVIK_BUILD_DIR) == binary_directory.string() &&
        fs::is_directory(TAVIK_SOURCE_DIR "/puzzles", failure))
        return TAVIK_SOURCE_DIR "/puzzles";
#endif
    return {};
}

std::string smallest_puzzle(const std::string& folder, std::vector<std::string> names) {
    machine_reset();
    reset_puzzle_model();
    reset_kanji_font();
    reset_puzzle_list();
    std::string smallest;
    if (machine_start_in_folder(folder)) {
        std::sort(names.begin(), names.end());
        long fewest_cells = LONG_MAX;
        for (const std::string& name : names) {
            char buffer[name_size];
            copy_text(buffer, name.c_str(), name_size);
            // A file that cannot be read shows a message box; without a front end it ends at
            // once, and the file is passed over.
            try {
                if (load_puzzle(buffer) == 0 && row_count * col_count < fewest_cells) {
                    fewest_cells = row_count * col_count;
                    smallest = name;
                }
            } catch (const shutdown_request&) {
            }
            reset_puzzle_model();
        }
    }
    reset_puzzle_list();
    machine_reset();
    return smallest;
}

bool make_player_folder(std::string* made, std::string* error) {
    std::error_code failure;
    fs::create_directories(*made, failure);
    std::optional<std::string> resolved = real_path(*made);
    if (failure || !resolved) {
        *error = "cannot make the player's folder " + *made + ": " + failure.message();
        return false;
    }
    *made = *resolved;
    const std::string& folder = *made;
    std::vector<std::string> names;
    std::string bundled = bundled_puzzle_folder();
    if (!bundled.empty()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(bundled, failure)) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file(failure) || !is_puzzle_file_name(name)) continue;
            fs::copy_file(entry.path(), fs::path(folder) / name, fs::copy_options::skip_existing,
                          failure);
            if (failure) {
                *error = "cannot copy " + name + " into " + folder + ": " + failure.message();
                return false;
            }
            std::string dos_name = machine_dos_name(folder, name);
            if (!dos_name.empty()) names.push_back(dos_name);
        }
    }
    std::string first = smallest_puzzle(folder, names);
    if (first.empty()) return true;
    // "x": a settings file that is there already stays as it is.
    std::FILE* settings = std::fopen((folder + "/TAVIK.ENV").c_str(), "wbx");
    if (settings == nullptr) return true;
    std::fprintf(settings, "file=%s\r\n", first.c_str());
    if (std::fclose(settings) != 0) {
        *error = "cannot write " + folder + "/TAVIK.ENV";
        return false;
    }
    return true;
}
