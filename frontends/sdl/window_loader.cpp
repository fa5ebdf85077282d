// SPDX-License-Identifier: MIT
// Finding and loading the window front end's module. It is never unloaded: the front end's
// code must stay while the game runs, and the process ends soon after.

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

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

// The loader maps the module's segments as its header describes them, so a file cut short
// would fault at the first touch of a page it lacks. False unless every loaded segment lies
// within the file.
bool segments_within_file(const std::filesystem::path& module) {
    std::ifstream in(module, std::ios::binary);
    std::error_code failed;
    const auto size = std::filesystem::file_size(module, failed);
    Elf64_Ehdr header{};
    if (failed || !in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phoff + std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr) > size)
        return false;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    in.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!in.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr))))
        return false;
    for (const Elf64_Phdr& segment : segments)
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            return false;
    return true;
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
    if (!segments_within_file(module))
        return fail("cannot load the window front end: " + module.string() +
                    " is cut short or no shared object");
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) return fail("cannot load the window front end: " + one_line(dlerror()));
    auto* open_window =
        reinterpret_cast<decltype(&tavik_open_window_2)>(dlsym(loaded, window_entry_name));
    if (!open_window)
        return fail("cannot load the window front end: " + module.string() +
                    " is not this version's (it has no " + window_entry_name + ")");
    return std::unique_ptr<front_end>(open_window(scale, fullscreen, play_folder, error));
}
