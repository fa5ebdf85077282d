// DOS 8.3 names over host names: validity, the name DOS reads from a typed component, and the
// listing of a host directory with short aliases for names DOS could not hold.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos_file_system.h"

namespace dos_fs {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = upper(c);
    return result;
}

bool valid_name_character(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

namespace {

bool valid_part(std::string_view part, std::size_t longest) {
    if (part.size() > longest) return false;
    for (char c : part)
        if (!valid_name_character(static_cast<unsigned char>(upper(c)))) return false;
    return true;
}

// Printable ASCII only: anything else cannot be shown on the DOS side at all.
bool showable(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The characters of an alias part: no dots or blanks, upper case, others replaced by '_'.
std::string alias_characters(std::string_view raw) {
    std::string result;
    for (char c : raw) {
        if (c == '.' || c == ' ') continue;
        char u = upper(c);
        result += valid_name_character(static_cast<unsigned char>(u)) ? u : '_';
    }
    return result;
}

struct alias_parts {
    std::string base;  // at most 6 characters
    std::string extension;
};

bool make_alias_parts(const std::string& name, alias_parts* parts) {
    std::size_t start = name.find_first_not_of('.');
    if (start == std::string::npos) return false;
    std::string_view stripped = std::string_view(name).substr(start);
    std::size_t dot = stripped.rfind('.');
    std::string_view base_raw = dot == std::string_view::npos ? stripped : stripped.substr(0, dot);
    std::string_view extension_raw =
        dot == std::string_view::npos ? std::string_view() : stripped.substr(dot + 1);
    parts->base = alias_characters(base_raw).substr(0, 6);
    parts->extension = alias_characters(extension_raw).substr(0, 3);
    return !parts->base.empty();
}

}  // namespace

bool valid_short_name(const std::string& text) {
    std::size_t dot = text.find('.');
    std::string_view view(text);
    if (dot == std::string::npos) return !text.empty() && valid_part(view, 8);
    std::string_view name = view.substr(0, dot);
    std::string_view extension = view.substr(dot + 1);
    return !name.empty() && !extension.empty() && valid_part(name, 8) && valid_part(extension, 3);
}

std::string dos_component(const std::string& text) {
    std::size_t dot = text.find('.');
    std::string name = upper(text.substr(0, dot));
    std::string extension = dot == std::string::npos ? std::string() : upper(text.substr(dot + 1));
    if (name.empty() || extension.find('.') != std::string::npos) return {};
    // DOS cuts longer parts silently.
    if (!valid_part(name, name.size()) || !valid_part(extension, extension.size())) return {};
    name.resize(std::min<std::size_t>(name.size(), 8));
    extension.resize(std::min<std::size_t>(extension.size(), 3));
    return extension.empty() ? name : name + "." + extension;
}

namespace {

// A listing of a directory that has not changed since is used again: big directories take
// milliseconds to read. A change of the directory changes its ctime, but only to the clock's
// coarse tick, so a listing is kept only when the directory's last change was well before it.
struct kept_listing {
    std::string directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<listing_entry> entries;
};
constexpr int kept_listings = 4;
std::array<kept_listing, kept_listings> kept;
int next_kept = 0;
std::vector<listing_entry> unkept;
constexpr long long settled_nanoseconds = 200'000'000;

long long nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool same_time(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool read_listing(const std::string& host_directory, std::vector<listing_entry>* entries) {
    entries->clear();
    DIR* directory = opendir(host_directory.c_str());
    if (directory == nullptr) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    // Names that are valid 8.3 names claim their upper-case form first, in host order, so an
    // alias never takes a name that a real file shows.
    std::unordered_set<std::string> used;
    used.reserve(names.size() * 2);
    entries->reserve(names.size());
    std::vector<std::size_t> needing_alias;
    for (std::string& name : names) {
        if (!showable(name)) continue;
        listing_entry entry;
        if (valid_short_name(name)) {
            std::string shown = upper(name);
            if (used.insert(shown).second) entry.dos = std::move(shown);
        }
        if (entry.dos.empty()) needing_alias.push_back(entries->size());
        entry.host = std::move(name);
        entries->push_back(std::move(entry));
    }

    // Aliases: the first letters, "~n" with the lowest free n, the extension cut to 3.
    std::unordered_map<std::string, int> next_number;
    std::vector<bool> keep(entries->size(), true);
    for (std::size_t index : needing_alias) {
        listing_entry& entry = (*entries)[index];
        alias_parts parts;
        if (!make_alias_parts(entry.host, &parts)) {
            keep[index] = false;
            continue;
        }
        std::string key = parts.base + "." + parts.extension;
        int& number = next_number.try_emplace(key, 1).first->second;
        for (;; ++number) {
            std::string tail = "~" + std::to_string(number);
            if (tail.size() > 7) break;
            std::string alias = parts.base.substr(0, 8 - tail.size()) + tail;
            if (!parts.extension.empty()) alias += "." + parts.extension;
            if (used.insert(alias).second) {
                entry.dos = std::move(alias);
                ++number;
                break;
            }
        }
        if (entry.dos.empty()) keep[index] = false;
    }
    if (!needing_alias.empty()) {
        std::size_t out = 0;
        for (std::size_t in = 0; in < entries->size(); ++in) {
            if (!keep[in]) continue;
            if (out != in) (*entries)[out] = std::move((*entries)[in]);
            ++out;
        }
        entries->resize(out);
    }
    return true;
}

}  // namespace

const std::vector<listing_entry>* list_directory(const std::string& host_directory) {
    struct stat info;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (stat(host_directory.c_str(), &info) != 0) return nullptr;
    for (const kept_listing& listing : kept)
        if (listing.directory == host_directory && listing.device == info.st_dev &&
            listing.inode == info.st_ino && same_time(listing.modified, info.st_mtim) &&
            same_time(listing.changed, info.st_ctim))
            return &listing.entries;
    long long latest = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
    if (nanoseconds(now) - latest < settled_nanoseconds) {
        if (!read_listing(host_directory, &unkept)) return nullptr;
        return &unkept;
    }
    kept_listing& listing = kept[next_kept];
    next_kept = (next_kept + 1) % kept_listings;
    listing = kept_listing{};
    if (!read_listing(host_directory, &listing.entries)) return nullptr;
    listing.directory = host_directory;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
    return &listing.entries;
}

void forget_listings() {
    for (kept_listing& listing : kept) listing = kept_listing{};
    unkept.clear();
    next_kept = 0;
}

bool is_font_device(const std::string& component) {
    std::string name = upper(component.substr(0, component.find('.')));
    return name == "$IBMAFNT" || name == "OMRONFNT";
}

}  // namespace dos_fs
