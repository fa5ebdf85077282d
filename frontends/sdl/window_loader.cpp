// Finding and loading the window front end's module. It is never unloaded: the front end's
// code must stay while the game runs, and the process ends soon after.

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "frontends/sdl/window_front_end.h"

namespace {

constexpr char module_name[] = "tavik-window.so";

// A message of the loader may span lines; the program's complaints take one.
std::string one_line(const char* text) {
    std::string line = text ? text : "unknown error";
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

std::unique_ptr<front_end> load_window_front_end(int scale, bool fullscreen,
                                                 const std::string& play_folder,
                                                 std::string* error) {
    auto fail = [error](const std::string& message) -> std::unique_ptr<front_end> {
        if (error) *error = message;
        return nullptr;
    };
    std::error_code failed;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return fail("cannot find the window front end: /proc/self/exe cannot be read");
    // Beside the program in the build tree; in <prefix>/lib/tavik for <prefix>/games/tavik.
    const std::filesystem::path beside = program.parent_path() / module_name;
    const std::filesystem::path installed =
        (program.parent_path().parent_path() / "lib" / "tavik" / module_name).lexically_normal();
    std::filesystem::path module;
    for (const auto& candidate : {beside, installed})
        if (std::filesystem::exists(candidate, failed)) {
            module = candidate;
            break;
        }
    if (module.empty())
        return fail("cannot find the window front end " + std::string(module_name) + " (not in " +
                    beside.parent_path().string() + " nor in " + installed.parent_path().string() +
                    ")");
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) return fail("cannot load the window front end: " + one_line(dlerror()));
    auto* open_window =
        reinterpret_cast<decltype(&tavik_open_window_2)>(dlsym(loaded, window_entry_name));
    if (!open_window)
        return fail("cannot load the window front end: " + module.string() +
                    " is not this version's (it has no " + window_entry_name + ")");
    return std::unique_ptr<front_end>(open_window(scale, fullscreen, play_folder, error));
}
