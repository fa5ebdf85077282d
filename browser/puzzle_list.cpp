// SPDX-License-Identifier: MIT
#include "browser/puzzle_list.h"

#include <cstdlib>
#include <cstring>

#include "model/puzzle_model.h"
#include "platform/machine.h"

dir_entry puzzle_list[puzzle_list_capacity];
std::int16_t puzzle_count;
char list_dir[60];

namespace {

const char overflow_message[] = "file buffer over flow.\n";
// A list built for the solved record alone tells nothing on the screen.
bool quiet_scans = false;
const char solved_record_name[] = "TAVIK.FIN";
constexpr int record_line_size = 80;  // 79 characters and the terminator

void store_entry(dir_entry* entry, const dos_find_data& found) {
    entry->mark = ' ';
    copy_text(entry->name, found.name, static_cast<int>(sizeof entry->name));
    entry->size = found.size;
    entry->stamp = (static_cast<std::uint32_t>(found.date) << 16) | found.time;
}

// The current drive and directory, or an empty text when it cannot be read.
void read_current_dir(char* text) {
    if (dos_get_current_dir(text, dir_size) != 0) text[0] = '\0';
    text[dir_size - 1] = '\0';
}

// Byte-wise unsigned comparison, as the orders want it.
int compare_bytes(const char* left, const char* right) {
    for (;; ++left, ++right) {
        auto a = static_cast<unsigned char>(*left);
        auto b = static_cast<unsigned char>(*right);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
}

const char* extension_of(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot != nullptr ? dot : name + std::strlen(name);
}

int compare_extensions(const dir_entry* left, const dir_entry* right) {
    return compare_bytes(extension_of(left->name), extension_of(right->name));
}

int order_by_name(const void* a, const void* b) {
    auto left = static_cast<const dir_entry*>(a);
    auto right = static_cast<const dir_entry*>(b);
    int by_extension = compare_extensions(left, right);
    return by_extension != 0 ? by_extension : compare_bytes(left->name, right->name);
}

int order_by_time(const void* a, const void* b) {
    auto left = static_cast<const dir_entry*>(a);
    auto right = static_cast<const dir_entry*>(b);
    int by_extension = compare_extensions(left, right);
    if (by_extension != 0) return by_extension;
    auto left_stamp = static_cast<std::int32_t>(left->stamp);
    auto right_stamp = static_cast<std::int32_t>(right->stamp);
    return left_stamp < right_stamp ? -1 : (left_stamp > right_stamp ? 1 : 0);
}

int order_by_size(const void* a, const void* b) {
    auto left = static_cast<const dir_entry*>(a);
    auto right = static_cast<const dir_entry*>(b);
    int by_extension = compare_extensions(left, right);
    if (by_extension != 0) return by_extension;
    return left->size < right->size ? -1 : (left->size > right->size ? 1 : 0);
}

void sort_puzzle_list(int count) {
    using order_fn = int (*)(const void*, const void*);
    order_fn order = nullptr;
    if (sort_order == 1) order = order_by_name;
    if (sort_order == 2) order = order_by_time;
    if (sort_order == 3) order = order_by_size;
    if (order != nullptr && count > 1)
        std::qsort(puzzle_list, static_cast<std::size_t>(count), sizeof(dir_entry), order);
}

// One line of the record as the list reads it: up to and with its line end, or 79 characters
// of a longer line; the line end is dropped. False at the end of the file.
bool read_record_line(dos_file* record, char* line) {
    int length = 0;
    bool read = false;
    while (length < record_line_size - 1) {
        int byte = dos_getc(record);
        if (byte < 0) break;
        read = true;
        if (byte == '\n') break;
        line[length++] = static_cast<char>(byte);
    }
    line[length] = '\0';
    return read;
}

// The marks of the list as the record says.
void read_marks_from(dos_file* record) {
    for (int i = 0; i < puzzle_count; ++i) puzzle_list[i].mark = ' ';
    char line[record_line_size];
    while (read_record_line(record, line)) {
        for (int i = 0; i < puzzle_count; ++i) {
            if (puzzle_list[i].mark != '*' && std::strcmp(puzzle_list[i].name, line) == 0) {
                puzzle_list[i].mark = '*';
                break;
            }
        }
    }
}

void read_solved_marks() {
    dos_file* record = dos_open(solved_record_name, "r");
    if (record == nullptr) return;
    read_marks_from(record);
    dos_close(record);
}

}  // namespace

int scan_directory(dir_entry* table, const char* pattern, int capacity, int attribute) {
    dos_find_data found{};
    if (dos_find_first_exact(pattern, attribute, &found) != 0) return 0;
    int stored = 0;
    do {
        // Only reached with no room at all: the match cannot be stored.
        if (stored >= capacity) {
            if (!quiet_scans) console_write(overflow_message);
            return stored;
        }
        if (found.attribute == attribute) {
            store_entry(&table[stored], found);
            ++stored;
            if (stored >= capacity) {
                if (!quiet_scans) console_write(overflow_message);
                return stored;
            }
        }
    } while (dos_find_next(&found) == 0);
    return stored;
}

int build_puzzle_list(int reuse) {
    char current[dir_size];
    read_current_dir(current);
    if (reuse != 0 && std::strcmp(current, list_dir) == 0) return puzzle_count;

    std::memset(puzzle_list, 0, sizeof puzzle_list);
    int count = scan_directory(puzzle_list, "*.PZQ", puzzle_list_capacity, dos_attr_archive);
    count += scan_directory(puzzle_list + count, "*.TXT", puzzle_list_capacity - count,
                            dos_attr_archive);
    copy_text(list_dir, current, static_cast<int>(sizeof list_dir));
    puzzle_count = static_cast<std::int16_t>(count);
    if (count == 0) return 0;

    read_solved_marks();
    sort_puzzle_list(count);
    return count;
}

namespace {

int listed_index(const char* name) {
    for (int i = 0; i < puzzle_count; ++i)
        if (std::strcmp(puzzle_list[i].name, name) == 0) return i;
    return -1;
}

// Whether a record line names a puzzle file of the current directory exactly as the directory
// lists it, whatever its attributes: one the list could not hold, or one it leaves out.
bool names_puzzle_file(const char* line) {
    if (line[0] == '\0' || std::strpbrk(line, "*?") != nullptr) return false;
    const char* extension = std::strchr(line, '.');
    if (extension == nullptr ||
        (std::strcmp(extension, ".PZQ") != 0 && std::strcmp(extension, ".TXT") != 0))
        return false;
    dos_find_data found{};
    if (dos_find_first(line, dos_attr_hidden | dos_attr_system, &found) != 0) return false;
    return (found.attribute & dos_attr_directory) == 0 && std::strcmp(found.name, line) == 0;
}

// The record lines of unlisted puzzles written so far, so that each is written once.
constexpr int unlisted_capacity = 1000;
char unlisted_written[unlisted_capacity][sizeof dir_entry{}.name];
int unlisted_count = 0;

bool written_before(const char* line) {
    for (int i = 0; i < unlisted_count; ++i)
        if (std::strcmp(unlisted_written[i], line) == 0) return true;
    // Past the table's room a line may come twice, which marks nothing twice.
    if (unlisted_count < unlisted_capacity)
        copy_text(unlisted_written[unlisted_count++], line, sizeof unlisted_written[0]);
    return false;
}

// The record from the marks: every marked entry in list order; then, in the old record's
// order, the lines of puzzle files of the directory that the list does not hold, which only
// the record remembers.
void write_record(dos_file* record, dos_file* old_record) {
    for (int i = 0; i < puzzle_count; ++i)
        if (puzzle_list[i].mark == '*') dos_printf(record, "%s\n", puzzle_list[i].name);
    if (old_record == nullptr) return;
    unlisted_count = 0;
    char line[record_line_size];
    while (read_record_line(old_record, line))
        if (listed_index(line) < 0 && names_puzzle_file(line) && !written_before(line))
            dos_printf(record, "%s\n", line);
}

bool record_exists(const char* record_name) {
    dos_find_data found{};
    return dos_find_first(record_name, dos_attr_hidden | dos_attr_system, &found) == 0;
}

}  // namespace

int update_solved_record(const char* record_name, const char* puzzle_name, char mark) {
    // The marks in memory describe list_dir; when another directory is current, list it first so
    // that its record is never replaced by the marks of a different directory. Such a list is
    // built for the record alone and tells nothing on the screen.
    char current[dir_size];
    read_current_dir(current);
    if (std::strcmp(current, list_dir) != 0) {
        quiet_scans = true;
        puzzle_count = static_cast<std::int16_t>(build_puzzle_list(0));
        quiet_scans = false;
    }

    // Other games may have written the record since this one read it: under the directory's
    // lock the marks are read from it again before the puzzle's mark is set and the record is
    // written from them. A record that is there but cannot be read is left as it is.
    int locked = dos_lock_current_dir();
    dos_file* old_record = dos_open(record_name, "r");
    bool unreadable = old_record == nullptr && record_exists(record_name);
    if (old_record != nullptr) {
        read_marks_from(old_record);
        dos_close(old_record);
    }
    int index = listed_index(puzzle_name);
    if (index >= 0) puzzle_list[index].mark = mark;

    int result = 1;
    dos_file* record = unreadable ? nullptr : dos_open(record_name, "w");
    if (record != nullptr) {
        old_record = dos_open(record_name, "r");  // the old one until the new one is closed
        write_record(record, old_record);
        if (old_record != nullptr) dos_close(old_record);
        dos_close(record);
        result = 0;
    }
    if (locked == 0) dos_unlock_current_dir();
    return result;
}

void reset_puzzle_list() {
    std::memset(puzzle_list, 0, sizeof puzzle_list);
    puzzle_count = 0;
    list_dir[0] = '\0';
}
