// SPDX-License-Identifier: MIT
#include "browser/browser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "browser/puzzle_list.h"
#include "display/frame_buffer.h"
#include "display/prompt.h"
#include "display/views.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

// Runs a full-screen file chooser with a name field, a grid of puzzle files and a list of
// directories and drives. browse_for_file draws the screen, then gives the keyboard to one box at
// a time; the box's return code says which box is next, or that the player accepted, left or wants
// another directory. The boxes share name_text, browser_path and the highlight positions, so only
// one browser can run at a time. Choosing a directory only edits browser_path: the move happens in
// go_to_path on the next reading, which then replaces the path with the one the system reports.
int critical_error_flag;

namespace {

constexpr int max_directories = 100;
constexpr int max_drives = 26;
// Rows 5 to 23 give 19 lines of 5 entries, so 95 files show at once and the rest are reached by
// scrolling.
constexpr int first_list_row = 5;
constexpr int last_list_row = 23;
constexpr int entries_per_line = 5;

// What a box returns to browse_for_file. The first three values name the box that gets the
// keyboard next; read_directory is an offset added to one of them, so it must stay above every
// other value.
enum box_result {
    to_name_field = 1,
    to_file_box = 2,
    to_directory_box = 3,
    accepted = 4,
    cancelled = 5,
    read_directory = 256,
};

char name_text[name_size];
char browser_path[dir_size];
// Room for a full scan of directories and a record for every drive behind them.
dir_entry dir_table[max_directories + max_drives];
int dir_count;
int drive_count;
int file_column, file_line, file_row;
int directory_index, directory_row;

void write_at(int column, int row, const char* text) {
    set_text_cursor(column, row);
    console_write(text);
}

int order_dir_names(const void* a, const void* b) {
    const auto* left = static_cast<const dir_entry*>(a);
    const auto* right = static_cast<const dir_entry*>(b);
    return std::strcmp(left->name, right->name);  // strcmp compares as unsigned bytes
}

void write_file_entry(int index, int row) {
    if (index >= puzzle_count) return;
    // An entry is 13 columns wide, the mark and up to 12 characters of name. Index 7 is in column
    // 2 of its line and starts at text column 27.
    set_text_cursor(13 * (index % entries_per_line) + 1, row);
    console_printf("%c%s", puzzle_list[index].mark, puzzle_list[index].name);
}

void write_file_line(int line, int row) {
    for (int k = 0; k < entries_per_line; ++k) write_file_entry(line * entries_per_line + k, row);
}

void write_directory_entry(int index, int row) {
    if (index >= dir_count) return;
    write_at(68, row, dir_table[index].name);
}

void draw_frame(const char* title, int box) {
    clear_rect(0, 0, screen_right, screen_bottom);
    draw_title();
    write_at(27, 1, title);
    draw_box(316, 6, 532, 17, 0xFF);
    write_at(0, 3, "[Tab]:goto next box");
    write_at(27, 3, "Directory");
    draw_box(4, 36, 532, 196, 0xFF);
    write_at(1, 4, "[Files]");
    draw_box(536, 36, 636, 196, 0xFF);
    write_at(67, 4, "[Directories]");
    // The name field stays blank while the directory box has the keyboard, as browse_for_file also
    // leaves it when that box is entered by Tab.
    if (box != to_directory_box) write_field_text(40, 1, name_text);
}

void read_directory_into_screen(const char* title, int box) {
    file_column = 0;
    file_line = 0;
    file_row = first_list_row;
    directory_index = 0;
    directory_row = first_list_row;
    // Must come before the scans below, which read whatever directory is current. It also sets
    // drive_count for the drive entries.
    go_to_path(browser_path, &drive_count);
    draw_frame(title, box);

    dos_get_current_dir(browser_path, dir_size);
    set_text_cursor(40, 3);
    console_printf("%s\n", browser_path);

    std::memset(dir_table, 0, sizeof dir_table);
    dir_count = scan_directory(dir_table, "*.*", max_directories, dos_attr_directory);
    std::qsort(dir_table, static_cast<std::size_t>(dir_count), sizeof(dir_entry), order_dir_names);
    // enter_directory_entry looks only at the first character, so a "." row would act like ".."
    // and go up; it is taken out here.
    if (dir_count > 0 && std::strcmp(dir_table[0].name, ".") == 0) {
        std::memmove(dir_table, dir_table + 1,
                     sizeof(dir_entry) * static_cast<std::size_t>(dir_count - 1));
        std::memset(&dir_table[dir_count - 1], 0, sizeof(dir_entry));
        --dir_count;
    }
    // The scan stores at most 100 entries, and this limit of 26 keeps the drives within the
    // table's 126.
    int drives = drive_count > max_drives ? max_drives : drive_count;
    for (int i = 0; i < drives; ++i) {
        dir_entry& drive = dir_table[dir_count++];
        drive.mark = 0;
        // The letter must stay at position 2, where enter_directory_entry reads it.
        std::snprintf(drive.name, sizeof drive.name, "[-%c-]", 'A' + i);
    }

    // The list is built again only if the current directory is no longer the one it was made from;
    // otherwise the entries and their order stay.
    puzzle_count = static_cast<std::int16_t>(build_puzzle_list(1));
    for (int line = 0; line * entries_per_line < puzzle_count; ++line) {
        if (line + first_list_row > last_list_row) break;
        write_file_line(line, line + first_list_row);
    }
    for (int i = 0; i < dir_count && i + first_list_row <= last_list_row; ++i)
        write_directory_entry(i, i + first_list_row);
}

int run_name_field() {
    clear_rect(317, 8, 531, 15);
    std::uint16_t key = input_line(40, 1, name_text);
    if (key == tab_key_code) return to_file_box;
    if (key == shift_tab_key_code) return to_directory_box;
    int scan = scan_code_of(key);
    if (scan == scan_code(pc_key::enter) || scan == scan_code(pc_key::f10)) return accepted;
    return cancelled;  // F9 or Esc
}

// The highlight moves until it reaches the top row; from then on the text scrolls under it and
// only file_line changes.
void file_up_one_line() {
    if (file_row > first_list_row) {
        --file_line;
        --file_row;
    } else if (file_line > 0) {
        scroll_text_down(1, first_list_row, 66, last_list_row);
        --file_line;
        write_file_line(file_line, first_list_row);
    }
}

void file_down_one_line() {
    if ((file_line + 1) * entries_per_line + file_column >= puzzle_count) return;
    if (file_row < last_list_row) {
        ++file_line;
        ++file_row;
    } else {
        scroll_text_up(1, first_list_row, 66, last_list_row);
        ++file_line;
        write_file_line(file_line, last_list_row);
    }
}

int run_file_box() {
    for (;;) {
        int index = file_line * entries_per_line + file_column;
        set_text_cursor(40, 1);
        // Padding to 25 characters wipes what is left of a longer name shown before.
        console_printf("%-25s", puzzle_list[index].name);

        // The same 13-column grid in pixels: column 2 gives 216 to 319, which is text columns 27
        // to 39.
        int left = 104 * file_column + 8;
        invert_rect(left, 8 * file_row, left + 103, 8 * file_row + 7);
        std::uint16_t key = read_key();
        // Inverting a second time restores the cells. This has to happen before the key is
        // handled, or a scroll would carry the highlight away with the text.
        invert_rect(left, 8 * file_row, left + 103, 8 * file_row + 7);

        switch (scan_code_of(key)) {
            case scan_code(pc_key::enter):
            case scan_code(pc_key::f10):
                // Moving the highlight only shows a name on the screen; name_text, which
                // browse_for_file hands back, changes here.
                copy_text(name_text, puzzle_list[index].name, name_size);
                return accepted;
            case scan_code(pc_key::escape):
            case scan_code(pc_key::f9):
                return cancelled;
            case scan_code(pc_key::tab):
                // Tab and Shift+Tab share a scan code, and only plain Tab has 9 in the low byte.
                return (key & 0xFF) == 9 ? to_directory_box : to_name_field;
            case scan_code(pc_key::up):
                file_up_one_line();
                break;
            case scan_code(pc_key::down):
                file_down_one_line();
                break;
            case scan_code(pc_key::left):
                if (index - 1 < 0) {
                    file_column = 0;
                } else if (--file_column < 0) {
                    // Left from the first column wraps to the last column of the line above; index
                    // 0 was already held back.
                    file_column = entries_per_line - 1;
                    file_up_one_line();
                }
                break;
            case scan_code(pc_key::right):
                if (index + 1 >= puzzle_count) break;
                if (++file_column == entries_per_line) {
                    file_column = 0;
                    // The column is set to 0 first because file_down_one_line uses it in its
                    // check; the next index is known to exist, so the move succeeds.
                    file_down_one_line();
                }
                break;
            default:
                break;
        }
    }
}

// Edits browser_path only. The caller asks for a new reading whatever happened here, and
// go_to_path then makes the move.
void enter_directory_entry() {
    const char* name = dir_table[directory_index].name;
    if (name[0] == '.') {
        char* last = std::strrchr(browser_path, '\\');
        if (last != nullptr) *last = '\0';
        // Cutting "A:\GAMES" at its last separator leaves "A:", so the separator is put back to
        // name the root, "A:\".
        if (std::strchr(browser_path, '\\') == nullptr) {
            std::size_t length = std::strlen(browser_path);
            if (length + 1 < sizeof browser_path) {
                browser_path[length] = '\\';
                browser_path[length + 1] = '\0';
            }
        }
    } else if (name[0] == '[') {
        // Only the letter changes, so "A:\GAMES" becomes "C:\GAMES". go_to_path tries that
        // directory on the new drive and then takes the path the system reports.
        browser_path[0] = name[2];
    } else {
        // A path that would not fit 59 characters is refused: the same directory is read again.
        std::size_t length = std::strlen(browser_path);
        bool needs_separator = length == 0 || browser_path[length - 1] != '\\';
        // The sum must stay below 60 to leave room for the end mark: a path of 50 with a separator
        // takes a name of 8 (59), but not one of 9 (60).
        if (length + (needs_separator ? 1 : 0) + std::strlen(name) >= sizeof browser_path) return;
        if (needs_separator) std::strcat(browser_path, "\\");
        std::strcat(browser_path, name);
    }
}

int run_directory_box() {
    for (;;) {
        invert_rect(544, 8 * directory_row, 631, 8 * directory_row + 7);
        std::uint16_t key = read_key();
        invert_rect(544, 8 * directory_row, 631, 8 * directory_row + 7);

        switch (scan_code_of(key)) {
            case scan_code(pc_key::tab):
                return (key & 0xFF) == 9 ? to_name_field : to_file_box;
            case scan_code(pc_key::escape):
            case scan_code(pc_key::f9):
                return cancelled;
            case scan_code(pc_key::enter):
            case scan_code(pc_key::f10):
                enter_directory_entry();
                // Gives 259, from which browse_for_file takes 256 off again to stay in this box
                // after the new reading.
                return read_directory + to_directory_box;
            case scan_code(pc_key::up):
                if (directory_row > first_list_row) {
                    --directory_index;
                    --directory_row;
                } else if (directory_index > 0) {
                    scroll_text_down(68, first_list_row, 79, last_list_row);
                    --directory_index;
                    write_directory_entry(directory_index, first_list_row);
                }
                break;
            case scan_code(pc_key::down):
                // Also stops the move when the table is empty, as index 0 is not below -1.
                if (directory_index >= dir_count - 1) break;
                if (directory_row < last_list_row) {
                    ++directory_index;
                    ++directory_row;
                } else {
                    scroll_text_up(68, first_list_row, 79, last_list_row);
                    ++directory_index;
                    write_directory_entry(directory_index, last_list_row);
                }
                break;
            default:
                break;
        }
    }
}

int run_box(int box) {
    switch (box) {
        case to_name_field:
            return run_name_field();
        case to_file_box:
            return run_file_box();
        default:
            return run_directory_box();
    }
}

}  // namespace

int browse_for_file(char* name, const char* title) {
    // The player edits a copy, so the caller's name is untouched unless a choice is accepted.
    copy_text(name_text, name, name_size);
    if (dos_get_current_dir(browser_path, dir_size) != 0)
        copy_text(browser_path, data_dir, dir_size);
    int box = to_name_field;
    // The drive count comes with every drive selection; this first one changes nothing.
    drive_count = dos_select_drive(dos_current_drive());

    read_directory_into_screen(title, box);
    for (;;) {
        int result = run_box(box);
        if (result == accepted) {
            copy_text(name, name_text, name_size);
            copy_text(data_dir, browser_path, dir_size);
            return 0;
        }
        if (result == cancelled) {
            // The browser has really changed the current directory on the way, so leaving has to
            // go back to data_dir. Accepting instead makes the browsed directory the new data_dir.
            go_to_path(data_dir, &drive_count);
            return 1;
        }
        if (result >= read_directory) {
            box = result - read_directory;
            read_directory_into_screen(title, box);
            continue;
        }
        box = result;
        // Pixels 320 to 519 are text columns 40 to 64, the 25 characters the file box writes.
        if (box == to_directory_box) clear_rect(320, 8, 519, 15);
    }
}

void go_to_path(char* path, int* drives) {
    set_text_cursor(0, 10);
    // Capitals are needed before the letter is turned into a drive number, where 'A' - 64 is 1.
    upper_case_sjis(path);
    // A drive that is not ready is never selected: the old one stays current, and *drives keeps
    // its value.
    if (drive_ready(path[0])) {
        *drives = dos_select_drive(static_cast<unsigned char>(path[0]) - 64);
        dos_change_dir(path);
    }
    char current[dir_size];
    // Whether or not the move worked, path ends as the directory that is now current; it keeps the
    // requested text only if that cannot be read.
    if (dos_get_current_dir(current, dir_size) == 0) copy_text(path, current, dir_size);
}

// Asks for the drive's free space just to make the system touch it. The answer is ignored: a
// failure shows through critical_error_handler, which sets the flag cleared beforehand. The
// earlier handler is put back before returning.
int drive_ready(char letter) {
    critical_error_handler_fn previous = dos_set_critical_error_handler(critical_error_handler);
    critical_error_flag = 0;
    dos_free_space(static_cast<unsigned char>(letter) - 64);
    dos_set_critical_error_handler(previous);
    return critical_error_flag == 0 ? 1 : 0;
}

int critical_error_handler() {
    critical_error_flag = 1;
    return 3;
}
