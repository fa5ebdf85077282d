// SPDX-License-Identifier: MIT
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>

namespace {

// Deletes leftover files and directories whose names are a caller's prefix followed by either a
// process number, a dash and six letters or digits, or the six alone. leaving_owner reads the
// number out of the name. With a number, an entry goes only once that process no longer exists;
// without one, only after a day unchanged. Directories are emptied recursively through
// remove_leaving and remove_within, while files are simply unlinked. Nothing is remembered between
// calls.
constexpr std::size_t random_letters = 6;
constexpr time_t minute = 60;

// Signal 0 delivers nothing and only tests for the process. ESRCH alone means gone: EPERM comes
// from a live process of another user. Numbers of 0 or below would address process groups, so they
// are turned away first.
bool writer_gone(long owner) {
    if (owner <= 0 || owner == getpid()) return false;
    return kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

bool untouched_for(const struct stat& info, time_t seconds) {
    return info.st_mtime <= time(nullptr) - seconds;
}

// Digits pass too, and the length must be exactly six.
bool letters_only(std::string_view text) {
    if (text.size() != random_letters) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Takes over the descriptor: closedir closes it, or close when fdopendir fails.
void remove_within(int directory) {
    DIR* listing = fdopendir(directory);
    if (listing == nullptr) {
        close(directory);
        return;
    }
    // The names are gathered first because deleting while readdir runs leaves it open which
    // entries it still returns.
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    for (const std::string& name : names) {
        // Unlinking a directory fails with EISDIR or EPERM, so only those errors lead to the
        // descent. A symbolic link is itself unlinked, its target untouched.
        if (unlinkat(dirfd(listing), name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        int inner =
            openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) remove_within(inner);
        unlinkat(dirfd(listing), name.c_str(), AT_REMOVEDIR);
    }
    closedir(listing);
}

}  // namespace

// With prefix "x-", "x-1234-aB3dE9" gives 1234, and "x-aB3dE9" gives 0 for no owner.
long leaving_owner(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
    // At most nine digits are taken, so the number fits a 32-bit pid_t.
    std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return 0;
    if (!letters_only(name.substr(dash + 1))) return 0;
    long owner = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return 0;
        owner = owner * 10 + (c - '0');
    }
    return owner;
}

bool is_abandoned_file(const std::string& path, long owner) {
    if (!writer_gone(owner)) return false;
    // O_NONBLOCK keeps a FIFO of that name from blocking the open.
    int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    struct stat info;
    bool abandoned = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // An exclusive lock held elsewhere keeps the file even though its process was not found. The
    // shared lock lets several checkers test at once, and close drops it.
    if (abandoned && flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        abandoned = false;
    close(descriptor);
    return abandoned;
}

bool is_abandoned_directory(const std::string& path, long owner) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    // Without a process to ask, age alone decides, hence a day instead of ten minutes.
    if (owner == 0) return untouched_for(info, 24 * 60 * minute);
    return writer_gone(owner) && untouched_for(info, 10 * minute);
}

void remove_leaving(const std::string& path) {
    if (unlink(path.c_str()) == 0 || (errno != EISDIR && errno != EPERM)) return;
    int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory >= 0) remove_within(directory);
    rmdir(path.c_str());
}

namespace {

// The entries of directory whose names begin with prefix and that abandoned takes for leavings.
template <typename test>
std::vector<std::string> leavings_in(const std::string& directory, std::string_view prefix,
                                     test abandoned) {
    std::vector<std::string> found;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return found;
    while (dirent* entry = readdir(listing)) {
        // This view points into the entry and may not outlive the next readdir, so whoever keeps
        // the name must copy it.
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string path = directory + "/" + std::string(name);
        if (abandoned(path, name)) found.push_back(path);
    }
    closedir(listing);
    return found;
}

}  // namespace

int remove_abandoned_directories(const std::string& directory, std::string_view prefix,
                                 const std::vector<std::string>& names) {
    int removed = 0;
    for (const std::string& name : names) {
        if (std::string_view(name).substr(0, prefix.size()) != prefix) continue;
        long owner = leaving_owner(name, prefix);
        std::string path = directory + "/" + name;
        // Owner 0 also stands for a malformed name, so the rest must then be the bare six
        // characters: "0-aB3dE9" after the prefix is left alone.
        if ((owner != 0 || letters_only(std::string_view(name).substr(prefix.size()))) &&
            is_abandoned_directory(path, owner)) {
            remove_leaving(path);
            ++removed;
        }
    }
    return removed;
}

int remove_abandoned_directories(const std::string& directory, std::string_view prefix) {
    std::vector<std::string> names;
    // The test only collects names and always answers false, so the returned list is empty and
    // deletion starts after the listing is closed.
    leavings_in(directory, prefix, [&](const std::string&, std::string_view name) {
        names.emplace_back(name);
        return false;
    });
    return remove_abandoned_directories(directory, prefix, names);
}

void remove_abandoned_files(const std::string& directory, std::string_view prefix) {
    auto abandoned = [&](const std::string& path, std::string_view name) {
        if (long owner = leaving_owner(name, prefix)) return is_abandoned_file(path, owner);
        struct stat info;
        return letters_only(name.substr(prefix.size())) && lstat(path.c_str(), &info) == 0 &&
               S_ISREG(info.st_mode) && untouched_for(info, 24 * 60 * minute);
    };
    for (const std::string& path : leavings_in(directory, prefix, abandoned)) unlink(path.c_str());
}
