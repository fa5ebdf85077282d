// DOS find first / find next over host directories: one directory read and sort per search,
// wildcards matched on the DOS names, and only the matching entries looked at closer.
#include <sys/stat.h>

#include <ctime>

#include "platform/dos_file_system.h"
#include "platform/machine.h"

namespace {

using namespace dos_fs;

// A name in the blank-padded 11-character form DOS compares: 8 for the name, 3 for the
// extension.
using padded_name = std::array<char, 11>;

padded_name pad_name(const std::string& name) {
    padded_name padded;
    padded.fill(' ');
    if (name == "." || name == "..") {
        for (std::size_t i = 0; i < name.size(); ++i) padded[i] = '.';
        return padded;
    }
    std::size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (std::size_t i = 0; i < base.size() && i < 8; ++i) padded[i] = base[i];
    for (std::size_t i = 0; i < extension.size() && i < 3; ++i) padded[8 + i] = extension[i];
    return padded;
}

// One part of a wildcard pattern: '*' fills the rest of the part with '?', which matches any
// character (the padding included).
bool pad_pattern_part(const std::string& part, char* out, std::size_t width) {
    std::size_t position = 0;
    for (char c : part) {
        if (c == '*') {
            while (position < width) out[position++] = '?';
            return true;
        }
        char u = upper(c);
        if (u != '?' && !valid_name_character(static_cast<unsigned char>(u))) return false;
        // Characters beyond the part's width are cut off, as DOS does.
        if (position < width) out[position++] = u;
    }
    return true;
}

bool pad_pattern(const std::string& pattern, padded_name* padded) {
    padded->fill(' ');
    if (pattern == "." || pattern == "..") {
        *padded = pad_name(pattern);
        return true;
    }
    std::size_t dot = pattern.find('.');
    std::string base = pattern.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return false;
    return pad_pattern_part(base, padded->data(), 8) &&
           pad_pattern_part(extension, padded->data() + 8, 3);
}

bool matches(const padded_name& pattern, const padded_name& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

struct search_state {
    int id = 0;  // 0: the slot is free
    std::string directory;
    std::string parent;  // host path of ".."
    std::vector<listing_entry> found;
    std::size_t next = 0;
    int attribute = 0;
};

// A search that is abandoned before its end stays until newer ones need its slot.
constexpr int search_slots = 8;
std::array<search_state, search_slots> searches;
int last_search_id = 0;

constexpr int no_more_files = 18;
constexpr int path_not_found = 3;

void free_search(search_state* search) {
    *search = search_state{};
}

search_state* new_search() {
    search_state* chosen = &searches[0];
    for (search_state& search : searches) {
        if (search.id == 0) {
            chosen = &search;
            break;
        }
        if (search.id < chosen->id) chosen = &search;
    }
    free_search(chosen);
    if (last_search_id == 0x7FFFFFFF) last_search_id = 0;
    chosen->id = ++last_search_id;
    return chosen;
}

void dos_date_time(std::time_t seconds, std::uint16_t* date, std::uint16_t* time) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
        *date = (1 << 5) | 1;  // 1980-01-01 00:00:00
        *time = 0;
        return;
    }
    if (local.tm_year > 80 + 127) {
        *date = static_cast<std::uint16_t>(127 << 9 | 12 << 5 | 31);
        *time = static_cast<std::uint16_t>(23 << 11 | 59 << 5 | 29);
        return;
    }
    *date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                       local.tm_mday);
    // Leap seconds fold into the last two-second step.
    int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    *time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2);
}

// The next match the attribute mask lets through; 0 when one was stored.
int advance(search_state* search, dos_find_data* found) {
    while (search->next < search->found.size()) {
        const listing_entry& entry = search->found[search->next++];
        bool dot_entry = entry.host == "." || entry.host == "..";
        std::string path = entry.host == "."    ? search->directory
                           : entry.host == ".." ? search->parent
                                                : join_host(search->directory, entry.host);
        struct stat info;
        if (stat(path.c_str(), &info) != 0) continue;
        std::uint8_t attribute;
        if (S_ISDIR(info.st_mode))
            attribute = dos_attr_directory;
        else if (S_ISREG(info.st_mode))
            attribute = dos_attr_archive | ((info.st_mode & 0222) == 0 ? dos_attr_read_only : 0);
        else
            continue;  // sockets, pipes and devices are not DOS files
        if (!dot_entry && entry.host[0] == '.') attribute |= dos_attr_hidden;
        // Hidden, system and directory entries only when asked for; normal files always.
        constexpr int special = dos_attr_hidden | dos_attr_system | dos_attr_directory;
        if ((attribute & special & ~search->attribute) != 0) continue;

        found->attribute = attribute;
        dos_date_time(info.st_mtime, &found->date, &found->time);
        unsigned long long size =
            S_ISDIR(info.st_mode) ? 0 : static_cast<unsigned long long>(info.st_size);
        found->size = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
        std::size_t length = entry.dos.size() < 12 ? entry.dos.size() : 12;
        entry.dos.copy(found->name, length);
        found->name[length] = '\0';
        found->search = search->id;
        return 0;
    }
    free_search(search);
    return no_more_files;
}

}  // namespace

namespace dos_fs {

void reset_searches() {
    for (search_state& search : searches) free_search(&search);
    last_search_id = 0;
}

}  // namespace dos_fs

int dos_find_first(const char* pattern, int attribute, dos_find_data* found) {
    if (found == nullptr) return path_not_found;
    found->search = 0;
    dos_location where;
    if (!locate(pattern, &where) || where.last.empty()) return path_not_found;
    padded_name wanted;
    if (!pad_pattern(where.last, &wanted)) return path_not_found;
    std::string directory = host_path(drives[where.drive], where.host_dirs);
    const auto* entries = list_directory(directory);
    if (entries == nullptr) return path_not_found;

    search_state* search = new_search();
    search->directory = directory;
    search->attribute = attribute;
    if (!where.host_dirs.empty()) {
        // Below a root, "." and ".." come first.
        std::vector<std::string> above(where.host_dirs.begin(), where.host_dirs.end() - 1);
        search->parent = host_path(drives[where.drive], above);
        for (const char* dot : {".", ".."})
            if (matches(wanted, pad_name(dot))) search->found.push_back({dot, dot});
    }
    for (const listing_entry& entry : *entries)
        if (matches(wanted, pad_name(entry.dos))) search->found.push_back(entry);
    return advance(search, found);
}

int dos_find_next(dos_find_data* found) {
    if (found == nullptr || found->search == 0) return no_more_files;
    for (search_state& search : searches)
        if (search.id == found->search) return advance(&search, found);
    return no_more_files;
}
