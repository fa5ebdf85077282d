// The host program: reads the host options, sets up the machine and its front end, then runs
// the game with the rest of the command line.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup.h"
#include "frontends/headless/headless_front_end.h"
#include "frontends/sdl/window_front_end.h"
#include "platform/front_end.h"
#include "platform/host.h"

namespace {

constexpr const char* help_text =
    "Usage: tavik [host options] [puzzle file] [game switches]\n"
    "Host options (each one argument; the game never sees them):\n"
    "  --headless        run without a window, keys from a script (--keys=)\n"
    "  --keys=FILE       the key script for --headless; - reads standard input\n"
    "  --drive=X:DIR     make host directory DIR the DOS drive X: (repeatable)\n"
    "  --font-dir=DIR    look for the Japanese bitmap fonts in DIR\n"
    "  --scale=N         window scale 1 to 16 (default: fit the display)\n"
    "  --fullscreen      start in full screen (Alt+Enter toggles)\n"
    "  --help            print this and exit\n"
    "  --version         print the version and exit\n";

struct host_options {
    bool headless = false;
    std::string keys_file = "-";
    std::vector<std::pair<char, std::string>> drives;
    std::string font_dir;
    bool font_dir_given = false;
    int scale = 0;
    bool fullscreen = false;
    bool help = false;
    bool version = false;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "tavik: %s\n", message.c_str());
    return 2;
}

// Returns an empty string when the option is understood, otherwise the complaint.
std::string read_option(std::string_view argument, host_options* options) {
    auto value_of = [argument](std::string_view name) -> std::optional<std::string_view> {
        if (argument.substr(0, name.size()) != name) return std::nullopt;
        return argument.substr(name.size());
    };
    if (argument == "--headless") {
        options->headless = true;
    } else if (argument == "--fullscreen") {
        options->fullscreen = true;
    } else if (argument == "--help") {
        options->help = true;
    } else if (argument == "--version") {
        options->version = true;
    } else if (auto keys = value_of("--keys=")) {
        if (keys->empty()) return "--keys= needs a file name (or - for standard input)";
        options->keys_file = std::string(*keys);
        options->headless = true;
    } else if (auto drive = value_of("--drive=")) {
        char letter = drive->empty() ? '\0' : (*drive)[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (drive->size() < 3 || letter < 'A' || letter > 'Z' || (*drive)[1] != ':') {
            return "bad drive mapping " + std::string(argument) + " (use --drive=X:DIR)";
        }
        options->drives.emplace_back(letter, std::string(drive->substr(2)));
    } else if (auto directory = value_of("--font-dir=")) {
        if (directory->empty()) return "--font-dir= needs a directory";
        options->font_dir = std::string(*directory);
        options->font_dir_given = true;
    } else if (auto scale = value_of("--scale=")) {
        std::string digits(*scale);
        char* end = nullptr;
        long number = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || number < 1 || number > 16) {
            return "bad option " + std::string(argument) + " (use --scale=1 to --scale=16)";
        }
        options->scale = static_cast<int>(number);
    } else {
        return "unknown option " + std::string(argument) + " (see --help)";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else, so that no signal finds the game without its orderly end.
    machine_catch_end_signals();
    host_options options;
    // The game ignores every argument that begins with "--", so they are all the host's.
    std::vector<char*> game_arguments{argv[0]};
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        if (argument.substr(0, 2) != "--") {
            game_arguments.push_back(argv[index]);
            continue;
        }
        std::string complaint = read_option(argument, &options);
        if (!complaint.empty()) return fail(complaint);
    }
    if (options.help) {
        std::fputs(help_text, stdout);
        return 0;
    }
    if (options.version) {
        std::puts("TAVIK 1.33");
        return 0;
    }

    machine_reset();
    for (const auto& [letter, directory] : options.drives) {
        if (!machine_map_drive(letter, directory)) {
            return fail(std::string("drive ") + letter + ": directory " + directory +
                        " does not exist");
        }
    }
    if (options.font_dir_given) {
        machine_set_font_directory(options.font_dir);
        if (!machine_kanji_fonts_available()) {
            return fail("no Japanese bitmap fonts found in " + options.font_dir);
        }
    }
    // Where screenshots go when there is no pictures folder: the folder the game plays in.
    std::error_code no_folder;
    std::string play_folder = std::filesystem::current_path(no_folder).string();
    if (!machine_start_in_host_directory()) {
        return fail("cannot read the working directory");
    }

    std::string error;
    std::unique_ptr<front_end> end;
    if (options.headless) {
        end = make_headless_front_end(options.keys_file, &error);
    } else {
        end = load_window_front_end(options.scale, options.fullscreen, play_folder, &error);
    }
    if (!end) return fail(error);
    install_front_end(end.get());

    game_arguments.push_back(nullptr);
    int status = run_tavik(static_cast<int>(game_arguments.size()) - 1, game_arguments.data());
    install_front_end(nullptr);
    // A session that ended while a file was half written leaves that file as it was before.
    machine_reset();
    return status;
}
