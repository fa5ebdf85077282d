// Shared between the pieces of the DOS file system (names, drives, streams, searches); the
// game never includes this.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dos_fs {

inline constexpr int drive_letters = 26;

struct drive_state {
    bool exists = false;    // a letter that DOS knows
    bool has_disk = false;  // false: every access is a critical error (A:, B:)
    std::string host_root;  // absolute, no trailing slash except for "/"
    // The drive's current directory, below host_root: host names and the names DOS shows.
    std::vector<std::string> host_dirs;
    std::vector<std::string> dos_dirs;
};

extern std::array<drive_state, drive_letters> drives;
extern int current_drive;  // 0 is A:

// Upper case of ASCII letters only; other bytes stay.
char upper(char c);
std::string upper(const std::string& text);

// True when the character may stand in a DOS 8.3 name (upper case taken as given).
bool valid_name_character(unsigned char c);
// True when text (in either case) is a valid 8.3 name: 1 to 8 characters, optional "." and up to
// 3 more, none of them wildcards.
bool valid_short_name(const std::string& text);
// A DOS component as DOS reads it: upper case, name and extension cut to 8 and 3. Empty when it
// cannot be a file name (bad characters, wildcards, two dots).
std::string dos_component(const std::string& text);

// One entry of a host directory as DOS shows it.
struct listing_entry {
    std::string host;  // the host's own name
    std::string dos;   // 8.3, upper case: the name itself or its alias
};
// The host directory's entries (without "." and ".."), sorted by host name, with their DOS
// names; entries that cannot be shown are left out. Null when the directory cannot be read.
// The list stays valid until the next call.
const std::vector<listing_entry>* list_directory(const std::string& host_directory);
// Forgets the listings kept of unchanged directories.
void forget_listings();

// Host path of a directory of a drive.
std::string host_path(const drive_state& drive, const std::vector<std::string>& host_dirs);
std::string join_host(const std::string& directory, const std::string& name);

// A DOS path taken apart: the drive, the directory it names (host and DOS names) and the last
// component as given (empty when the path ends with a separator or names a directory only).
struct dos_location {
    int drive = 0;
    std::vector<std::string> host_dirs;
    std::vector<std::string> dos_dirs;
    std::string last;
};
// Resolves every component but the last; false when a drive or directory does not exist.
bool locate(const char* path, dos_location* where);
// Resolves a name within a host directory: the exact host name first, then the name DOS shows
// (case-insensitive, aliases included). Gives the host name and the DOS name; false when absent.
bool find_in_directory(const std::string& host_directory, const std::string& given,
                       std::string* host_name, std::string* dos_name);

// Device names of the kanji font drivers (any extension).
bool is_font_device(const std::string& component);

// The stream and search tables go back to power-on; open streams are dropped uncommitted.
void reset_streams();
void reset_searches();

}  // namespace dos_fs
