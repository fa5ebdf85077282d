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

void read_solved_marks(int count) {
    dos_file* record = dos_open(solved_record_name, "r");
    if (record == nullptr) return;
    char line[record_line_size];
    for (;;) {
        line[0] = '\0';
        if (dos_gets(line, record_line_size, record) == nullptr) break;
        line[record_line_size - 1] = '\0';
        char* line_end = std::strchr(line, '\n');
        if (line_end != nullptr) *line_end = '\0';
        for (int i = 0; i < count; ++i) {
            if (puzzle_list[i].mark != '*' && std::strcmp(puzzle_list[i].name, line) == 0) {
                puzzle_list[i].mark = '*';
                break;
            }
        }
    }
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

    read_solved_marks(count);
    sort_puzzle_list(count);
    return count;
}

namespace {

int listed_index(const char* name) {
    for (int i = 0; i < puzzle_count; ++i)
        if (std::strcmp(puzzle_list[i].name, name) == 0) return i;
    return -1;
}

// Whether a record line names a puzzle that the list holds after the entry at index.
bool names_later_entry(const char* line, int index) {
    int named = listed_index(line);
    return named > index;
}

// One line of the record as the list reads it: up to and with its line end, or 79 characters
// of a longer line. Its bytes in line (zero-terminated after them), their count in length
// (line ends included); false at the end of the file.
bool read_record_piece(dos_file* record, char* line, int* length) {
    *length = 0;
    while (*length < record_line_size - 1) {
        int byte = dos_getc(record);
        if (byte < 0) break;
        line[(*length)++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    line[*length] = '\0';
    return *length > 0;
}

// True when a line of the record names the puzzle.
bool record_has_line(const char* record_name, const char* name) {
    dos_file* record = dos_open(record_name, "r");
    if (record == nullptr) return false;
    char line[record_line_size];
    int length = 0;
    bool found = false;
    while (!found && read_record_piece(record, line, &length)) {
        if (line[length - 1] == '\n') line[length - 1] = '\0';
        found = std::strcmp(line, name) == 0;
    }
    dos_close(record);
    return found;
}

// Copies the record from old_record (null when there is none) to record, line for line as the
// list reads them, changing only the lines of the puzzle at index: with the mark "*" its lines
// are kept (has_line), or one is added before the first line of a puzzle that comes after it in the
// list (at the end when none does); with " " its lines are left out. Every line ends with CR LF.
// The marks in memory become what the record says.
void copy_record(dos_file* old_record, dos_file* record, int index, char mark, bool has_line) {
    const char* name = index >= 0 ? puzzle_list[index].name : nullptr;
    bool want_line = name != nullptr && mark == '*' && !has_line;
    bool recorded[puzzle_list_capacity] = {};
    bool inside_line = false;  // the last piece written had no line end
    char line[record_line_size];
    int length = 0;
    while (old_record != nullptr && read_record_piece(old_record, line, &length)) {
        bool ends_line = line[length - 1] == '\n';
        if (ends_line) line[length - 1] = '\0';  // compared as the list compares it
        bool is_own = name != nullptr && std::strcmp(line, name) == 0;
        if (is_own && mark != '*') {
            if (ends_line && inside_line) dos_puts("\n", record);
            if (ends_line) inside_line = false;
            continue;
        }
        if (want_line && !inside_line && (is_own || names_later_entry(line, index))) {
            if (!is_own) dos_printf(record, "%s\n", name);
            want_line = false;
        }
        int named = listed_index(line);
        if (named >= 0) recorded[named] = true;
        if (ends_line) line[length - 1] = '\n';
        dos_write(line, static_cast<std::size_t>(length), record);
        inside_line = !ends_line;
    }
    if (inside_line) dos_puts("\n", record);
    if (want_line) dos_printf(record, "%s\n", name);
    if (name != nullptr) recorded[index] = mark == '*';
    for (int i = 0; i < puzzle_count; ++i) puzzle_list[i].mark = recorded[i] ? '*' : ' ';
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
    int index = listed_index(puzzle_name);
    if (index >= 0) puzzle_list[index].mark = mark;

    // Other games may have written the record since this one read it: it is read again under
    // the directory's lock, and every line but the puzzle's own is kept as it stands.
    int locked = dos_lock_current_dir();
    bool has_line = index >= 0 && record_has_line(record_name, puzzle_name);
    dos_file* old_record = dos_open(record_name, "r");
    dos_find_data found{};
    bool unreadable = old_record == nullptr && dos_find_first(record_name, 0, &found) == 0;
    dos_file* record = unreadable ? nullptr : dos_open(record_name, "w");
    int result = 1;
    if (record != nullptr) {
        copy_record(old_record, record, index, mark, has_line);
        dos_close(record);
        result = 0;
    }
    if (old_record != nullptr) dos_close(old_record);
    if (locked == 0) dos_unlock_current_dir();
    return result;
}

void reset_puzzle_list() {
    std::memset(puzzle_list, 0, sizeof puzzle_list);
    puzzle_count = 0;
    list_dir[0] = '\0';
}
