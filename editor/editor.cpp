// SPDX-License-Identifier: MIT
#include "editor/editor.h"

#include <cstring>

#include "browser/browser.h"
#include "display/board.h"
#include "display/frame_buffer.h"
#include "display/message_box.h"
#include "display/prompt.h"
#include "game/answer_files.h"
#include "game/puzzle_reader.h"
#include "game/puzzle_writer.h"
#include "model/puzzle_model.h"
#include "platform/front_end.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

// Runs one editing session: edit_puzzle picks a puzzle, sizes the clue areas, lets enter_clues
// change one line after another and ends in save_edited_puzzle. Rows and columns share one
// numbering, rows from 0 and columns from row_count on, so a single selected_line covers both.
// Typed clues go through text_buffer to parse_line_clues, which writes straight into the clue
// arrays in memory; the disk is written at the save. Line entry returns one 16-bit value: the
// codes 1 to 3 here mean a refused line, anything larger is the key that ended the input.
constexpr std::uint16_t numbers_too_large = 1;
constexpr std::uint16_t row_too_long = 2;
constexpr std::uint16_t column_too_high = 3;
constexpr char new_puzzle_name[] = "_NEW_.PZQ";
constexpr char save_title[] = "Save name";

// Shared by the prompt questions and the clue entry: an answer must be used before the next
// question empties the buffer.
char text_buffer[100];
int selected_line;
// The puzzle played before the editor started, to go back to when the edits are given up.
char played_path[name_size];
char played_dir[dir_size];

void ask(const char* question) {
    set_text_cursor(0, 10);
    console_write(question);
}

// The return value is the key that ended the input; the answer itself stays in text_buffer, empty
// when nothing was typed.
std::uint16_t read_answer_at(int row) {
    text_buffer[0] = '\0';
    return input_line(0, row, text_buffer);
}

void tell_and_wait(const char* message) {
    clear_prompt();
    ask(message);
    read_key();
}

bool is_row(int line) {
    return line < row_count;
}

std::uint8_t* clue_list_of(int line) {
    return is_row(line) ? &row_clues[line * max_clues] : &col_clues[(line - row_count) * max_clues];
}

int next_line(int line) {
    return (line + 1) % (row_count + col_count);
}
int previous_line(int line) {
    return (line + row_count + col_count - 1) % (row_count + col_count);
}

// Rectangles are kept on the screen: a slot count raised past the reserved room would reach
// beyond it.
void clip_to_screen(int& x1, int& y1, int& x2, int& y2) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > screen_right) x2 = screen_right;
    if (y2 > screen_bottom) y2 = screen_bottom;
}

void invert_clipped(int x1, int y1, int x2, int y2) {
    clip_to_screen(x1, y1, x2, y2);
    // A rectangle lying wholly off the screen comes out of the clipping with its corners crossed
    // and is skipped.
    if (x1 <= x2 && y1 <= y2) invert_rect(x1, y1, x2, y2);
}

void clear_clipped(int x1, int y1, int x2, int y2) {
    clip_to_screen(x1, y1, x2, y2);
    if (x1 <= x2 && y1 <= y2) clear_rect(x1, y1, x2, y2);
}

int at_least_three(int slots) {
    return slots < 3 ? 3 : slots;
}

// Wipes the whole clue strip of the line before drawing it again, so that no digits of a longer
// earlier list stay behind. It uses the slot count as it is now, including a raise just made by
// parse_line_clues.
void clear_line_numbers(int line) {
    if (is_row(line)) {
        int top = board_top + cell_height * line;
        if (number_side_x == 1)
            clear_clipped(board_right + 1, top, board_right + cell_width * row_clue_slots + 2,
                          top + cell_height - 1);
        else
            clear_clipped(board_left - cell_width * row_clue_slots - 1, top, board_left - 1,
                          top + cell_height - 1);
        draw_row_clues(line);
    } else {
        int column = line - row_count;
        int left = board_left + cell_width * column;
        if (number_side_y == 1)
            clear_clipped(left + 1, board_bottom, left + cell_width,
                          board_bottom + cell_height * col_clue_slots);
        else
            clear_clipped(left + 1, board_top - cell_height * col_clue_slots - 2, left + cell_width,
                          board_top - 2);
        draw_col_clues(column);
    }
}

bool new_puzzle() {
    clear_prompt();
    ask("data width? (3-40)");
    read_answer_at(11);
    int width = read_number(text_buffer);
    if (width < 3 || width > 40) {
        tell_and_wait("too wide. Hit any key.");
        return false;
    }
    // The new width is in col_count while the height is still being asked, so a refused height has
    // to put the old one back. Clues, board and path are touched only after both sizes are
    // accepted.
    std::int16_t old_width = col_count;
    col_count = static_cast<std::int16_t>(width);

    clear_prompt();
    ask("data height? (3-30)");
    read_answer_at(11);
    int height = read_number(text_buffer);
    if (height < 3 || height > 30) {
        tell_and_wait("too high. Hit any key.");
        col_count = old_width;
        return false;
    }
    row_count = static_cast<std::int16_t>(height);
    std::memset(row_clues, 0, sizeof row_clues);
    std::memset(col_clues, 0, sizeof col_clues);
    std::memset(board_cells, 0, sizeof board_cells);
    copy_text(puzzle_path, new_puzzle_name, name_size);
    hint_text[0] = '\0';

    // The hint is typed in text mode, where the system's input method can deliver kanji.
    set_video_mode(saved_video_mode);
    // Repeats until there is a hint or its absence is confirmed; a shutdown of the machine also
    // ends it, so the loop cannot hang on empty input.
    for (;;) {
        console_write("Hint? (max 49characters. kanji:24characters.)   /end point\n");
        dos_read_line(hint_text, hint_size);
        clean_hint(hint_text, 49);
        if (hint_text[0] != '\0' || machine_shutting_down()) break;
        console_write("No hint. OK? (Y/N) ");
        // The Y/N answer lands in hint_text too, so a Y must be cleared out again; any other
        // answer goes back to the hint question, which overwrites it.
        dos_read_line(hint_text, hint_size);
        upper_case_sjis(hint_text);
        if (hint_text[0] == 'Y' || machine_shutting_down()) {
            hint_text[0] = '\0';
            break;
        }
    }
    rotate_flag = 0;
    return true;
}

bool open_puzzle() {
    char directory_copy[dir_size];
    copy_text(directory_copy, data_dir, dir_size);
    char name[name_size] = "";
    browse_for_file(name, open_title);
    add_puzzle_extension(name, name_size);
    // puzzle_path changes only after a successful load (0). On failure it still names the previous
    // puzzle, which is loaded again once the directory is restored.
    if (load_puzzle(name) == 0) {
        copy_text(puzzle_path, name, name_size);
        return true;
    }
    int drives = 0;
    go_to_path(directory_copy, &drives);
    if (dos_get_current_dir(data_dir, dir_size) != 0) copy_text(data_dir, directory_copy, dir_size);
    load_puzzle(puzzle_path);
    return false;
}

void ask_rotate() {
    // Asked only for a puzzle wider than high whose clue slots and columns together pass 33 cells:
    // 40 columns with 3 slots make 43, while 20 columns with 10 slots make 30 and are not asked.
    // An answer other than Y or N leaves rotate_flag as it was.
    if (row_clue_slots + col_count <= 33 || row_count >= col_count) return;
    ask("rotate ?(Y/N)");
    read_answer_at(11);
    if (text_buffer[0] == 'y' || text_buffer[0] == 'Y') rotate_flag = 1;
    if (text_buffer[0] == 'n' || text_buffer[0] == 'N') rotate_flag = 0;
}

// True when the editing is over and the puzzle is to be saved.
bool totals_accepted() {
    if (clue_sum_difference() == 0) return true;
    clear_prompt();
    ask("check sum error!\n");
    set_text_cursor(0, 11);
    console_write("continue? (Y/N)");
    read_answer_at(12);
    // N means not to continue editing, so the puzzle goes on to the save despite the unequal sums.
    // Any other answer returns to the clues.
    if (text_buffer[0] == 'N' || text_buffer[0] == 'n') return true;
    clear_prompt();
    return false;
}

bool ended_with_enter(std::uint16_t result) {
    // The error codes are ruled out first, since they share the value with the key. Only an
    // accepted or empty line ended with Enter moves the selection on; a refused one stays
    // selected.
    return result > column_too_high && scan_code_of(result) == scan_code(pc_key::enter);
}

void enter_clues() {
    bool show_prompt = true;
    for (;;) {
        if (show_prompt) ask("select point(ESC to Quit)");
        show_prompt = false;
        // Highlighting inverts the pixels, so the second call after the key takes it off again.
        // Both calls must see the same selected_line, which is why it changes only afterwards.
        highlight_line(selected_line);
        std::uint16_t key = read_key();
        highlight_line(selected_line);
        int scan = scan_code_of(key);
        if (scan == scan_code(pc_key::enter)) {
            if (ended_with_enter(enter_line_clues(selected_line, scan)))
                selected_line = next_line(selected_line);
            show_prompt = true;
        } else if (scan >= scan_code(pc_key::digit_1) && scan <= scan_code(pc_key::digit_9)) {
            // The scan code of the digit is passed along so that the digit becomes the first
            // character of the input.
            if (ended_with_enter(enter_line_clues(selected_line, scan)))
                selected_line = next_line(selected_line);
        } else if (scan == scan_code(pc_key::up) || scan == scan_code(pc_key::left)) {
            selected_line = previous_line(selected_line);
        } else if (scan == scan_code(pc_key::down) || scan == scan_code(pc_key::right)) {
            selected_line = next_line(selected_line);
        } else if (scan == scan_code(pc_key::escape) || scan == scan_code(pc_key::q)) {
            if (totals_accepted()) return;
            show_prompt = true;
        }
    }
}

}  // namespace

void reserve_clue_slots() {
    // A line of n cells holds at most (n + 1) / 2 runs, as each needs a blank after it except the
    // last. The sum with the cells is then capped at 43 across and 33 down: 30 columns want 15
    // slots but get 13, 40 columns get 3.
    row_clue_slots = static_cast<std::int16_t>((col_count + 1) / 2);
    if (row_clue_slots + col_count > 43) row_clue_slots = static_cast<std::int16_t>(43 - col_count);
    col_clue_slots = static_cast<std::int16_t>((row_count + 1) / 2);
    if (col_clue_slots + row_count > 33) col_clue_slots = static_cast<std::int16_t>(33 - row_count);
}

// Calling this twice restores the screen, provided the slot counts did not change in between;
// otherwise the two rectangles differ.
void highlight_line(int line) {
    if (is_row(line)) {
        int slots = at_least_three(row_clue_slots);
        int top = board_top + cell_height * line - 1;
        if (number_side_x == 1)
            invert_clipped(board_right + 1, top, board_right + cell_width * slots + 1,
                           top + cell_height);
        else
            invert_clipped(board_left - cell_width * slots - 1, top, board_left - 1,
                           top + cell_height);
    } else {
        int slots = at_least_three(col_clue_slots);
        int left = board_left + cell_width * (line - row_count);
        if (number_side_y == 1)
            invert_clipped(left, board_bottom, left + cell_width,
                           board_bottom + cell_height * slots);
        else
            invert_clipped(left, board_top - cell_height * slots - 2, left + cell_width,
                           board_top - 2);
    }
}

// Writes the runs into the line's list while reading, so a refused text leaves the list partly
// overwritten; enter_line_clues then empties it. Text without any run stores an empty list.
std::uint16_t parse_line_clues(int line, const char* text, std::uint16_t key) {
    bool row = is_row(line);
    int limit = row ? 43 - col_count : 33 - row_count;
    // With at most 19 runs, the closing 0 lands at index 19 at the latest.
    if (limit > 19) limit = 19;
    std::uint16_t too_many = row ? row_too_long : column_too_high;
    int length = row ? col_count : row_count;
    std::uint8_t* list = clue_list_of(line);
    std::int16_t& slots = row ? row_clue_slots : col_clue_slots;

    auto is_delimiter = [](char c) {
        // The end of the text must not count as a delimiter, even if the searched array contains a
        // zero byte.
        return std::memchr(clue_delimiters, static_cast<unsigned char>(c),
                           sizeof clue_delimiters) != nullptr &&
               c != '\0';
    };
    int total = 0;
    int i = 0;
    const char* p = text;
    while (*p != '\0' && is_delimiter(*p)) ++p;
    while (*p != '\0') {
        if (i >= limit) return too_many;
        int value = read_number(p);
        // A negative number describes no run: it is refused like one too long for the line.
        total += value;
        // The last run counts too: "3 2" needs six cells and does not fit a line of five.
        if (value < 0 || value > length || total > length) return numbers_too_large;
        list[i] = static_cast<std::uint8_t>(value);
        // The reserved slots only grow here, up to the limit above; a shorter list does not shrink
        // them.
        if (slots < i + 1) slots = static_cast<std::int16_t>(i + 1);
        while (*p != '\0' && !is_delimiter(*p)) ++p;
        while (*p != '\0' && is_delimiter(*p)) ++p;
        if (*p != '\0') {
            // For "3 2" in a line of five the total goes 3, 4, 6 and is refused; "3 1" goes 3, 4,
            // 5 and just fits.
            ++total;  // the blank cell between two runs
            if (total > length) return numbers_too_large;
        }
        ++i;
    }
    list[i] = 0;
    return key;
}

std::uint16_t enter_line_clues(int line, int start_key) {
    text_buffer[0] = '\0';
    // The digit keys have consecutive scan codes, so the distance from the 1 key gives the
    // character. Enter lies outside the range and starts with an empty field.
    if (start_key >= scan_code(pc_key::digit_1) && start_key <= scan_code(pc_key::digit_9)) {
        text_buffer[0] = static_cast<char>('1' + start_key - scan_code(pc_key::digit_1));
        text_buffer[1] = '\0';
    }
    highlight_line(line);
    clear_prompt();
    ask("input number");
    std::uint16_t key = input_line(0, 11, text_buffer);
    // The highlight comes off before parsing, because parsing may raise the slot count and with it
    // the size of the rectangle.
    highlight_line(line);
    // Empty input keeps the clues the line already has.
    if (text_buffer[0] == '\0') {
        clear_prompt();
        return key;
    }
    std::uint16_t result = parse_line_clues(line, text_buffer, key);
    if (result <= column_too_high) {
        static const char* const messages[] = {"", "number error!", "too long!", "too high!"};
        set_text_cursor(0, 10);
        console_printf("%s Hit any key", messages[result]);
        read_key();
        // A refused line ends up without clues, dropping both the runs just stored and the earlier
        // ones.
        clue_list_of(line)[0] = 0;
    }
    clear_line_numbers(line);
    clear_prompt();
    return result;
}

namespace {

// The "Save name" browser on puzzle_path; ".PZQ" is added to a name without ".". False when
// the player left it without choosing.
bool ask_save_name() {
    bool accepted = browse_for_file(puzzle_path, save_title) == 0;
    // An empty name gets no extension, so that puzzle_written can still recognise and refuse it.
    if (puzzle_path[0] != '\0') add_puzzle_extension(puzzle_path, name_size);
    return accepted;
}

// True when the puzzle could be written under puzzle_path; an empty name is refused as a file
// that cannot be written.
bool puzzle_written() {
    if (puzzle_path[0] == '\0') {
        message_box(file_not_write, hit_any_key);
        return false;
    }
    // Success is judged by the count of failed writes: if it is the same after write_puzzle as
    // before, nothing failed.
    int failures = dos_failed_writes();
    write_puzzle(puzzle_path);
    return dos_failed_writes() == failures;
}

// The edits are given up: the named file comes back as it is on the disk, or, when there is
// none, the puzzle played before.
void give_up_edits() {
    if (puzzle_path[0] == '\0' || !file_exists(puzzle_path)) {
        copy_text(puzzle_path, played_path, name_size);
        int drives = 0;
        char directory[dir_size];
        copy_text(directory, played_dir, dir_size);
        go_to_path(directory, &drives);
        copy_text(data_dir, directory, dir_size);
    }
    answer_file_name(answer_path, puzzle_path, name_size);
    load_puzzle(puzzle_path);
}

}  // namespace

void save_edited_puzzle() {
    // Leaving the browser is not treated as giving up here or after a declined overwrite;
    // puzzle_path is used as it stands. Only leaving it after a failed write discards the edits.
    ask_save_name();
    for (;;) {
        while (file_exists(puzzle_path)) {
            int answer = message_box("Over write OK?", "(Y/N)");
            if (answer == 'Y' || answer == 'y') break;
            ask_save_name();
        }
        if (puzzle_written()) break;
        // The clues live only in memory: the name is asked for again, the old one kept.
        if (!ask_save_name()) {
            give_up_edits();
            return;
        }
    }
    answer_file_name(answer_path, puzzle_path, name_size);
    // Loads the file just written, so play goes on from what is on the disk.
    load_puzzle(puzzle_path);
}

void edit_puzzle() {
    // Must come before the choice below, since a new or opened puzzle replaces puzzle_path and
    // browsing can change data_dir.
    copy_text(played_path, puzzle_path, name_size);
    copy_text(played_dir, data_dir, dir_size);
    ask("New / Open / Currnt?");
    // Told apart by the scan code, so that Alt+Esc (no character code) leaves as well.
    std::uint16_t key = read_answer_at(11);
    if (scan_code_of(key) == scan_code(pc_key::escape)) return;
    switch (text_buffer[0]) {
        case 'N':
        case 'n':
            if (!new_puzzle()) return;
            break;
        case 'O':
        case 'o':
            if (!open_puzzle()) return;
            break;
        case 'C':
        case 'c':
            break;
        default:
            return;
    }
    // Needs the final row and column counts, so it follows the choice of puzzle and precedes
    // layout and drawing.
    reserve_clue_slots();
    compute_board_layout();
    draw_board();
    ask_rotate();
    clear_prompt();
    // Starts at the first column when number_side_y is 0, otherwise at the first row.
    selected_line = number_side_y == 0 ? row_count : 0;
    enter_clues();
    save_edited_puzzle();
}
