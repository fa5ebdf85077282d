// SPDX-License-Identifier: MIT
// The PC as the game sees it: the CGA mode-6 frame buffer, the BIOS video, keyboard and wait
// services, the DOS console, files, directories and drives, and the DOS/V kanji font service.
// Game code calls only what is declared here (and the C++ standard library).
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Display: the frame buffer at segment 0xB800 (two banks of 100 lines, 80 bytes a line).

inline constexpr int video_memory_size = 0x4000;
extern std::uint8_t video_memory[video_memory_size];
inline constexpr int frame_buffer_bytes_per_line = 80;
inline constexpr int frame_buffer_odd_bank = 0x2000;
// Byte offset of a frame-buffer line: even lines in the first bank, odd ones in the second.
inline int frame_buffer_line_offset(int y) {
    return (y & 1) * frame_buffer_odd_bank + (y >> 1) * frame_buffer_bytes_per_line;
}

int bios_get_video_mode();                  // the current mode number (6 or 3)
void bios_set_video_mode(int mode);         // 6 or 3: clears the screen, cursor to 0,0
void bios_set_cursor(int column, int row);  // console cursor of page 0
void bios_get_cursor(int* column, int* row);

// Console output through standard output: a line feed is written as CR LF, so it also returns
// to column 0. In mode 6 each character is drawn with the 8 x 8 font into its text cell; in
// mode 3 it goes into the 80 x 25 character grid. CR, LF, BS and BEL act as on a BIOS console,
// wrap at column 80 and scroll at the bottom row.
void console_write(const char* text);
void console_write_bytes(const char* bytes, std::size_t count);
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// DOS direct console output (function 06h): one byte, no line-end translation. 0xFF is an
// input request and is not drawn; 7 sounds the bell.
void console_direct_output(std::uint8_t byte);

// ---------------------------------------------------------------------------------------------
// Keyboard and time.

// Blocks until a key is pressed: scan code x 256 + character code (BIOS keyboard service 0).
// When the player closes the window (or the key script ends, or SIGTERM/SIGHUP arrives) it
// throws shutdown_request once, so the game can end in order; afterwards every call returns
// Enter (0x1C0D) at once.
std::uint16_t bios_read_key();
struct shutdown_request {};
bool machine_shutting_down();

void bios_wait(std::uint32_t microseconds);

// DOS buffered line input in text mode, typed with the keys of bios_read_key and echoed on the
// console: at most size - 1 bytes are stored (Shift-JIS from the input method included, a
// double-byte character never split), the line end is not. Returns the number of bytes stored.
int dos_read_line(char* buffer, int size);

// ---------------------------------------------------------------------------------------------
// Files as DOS streams. Modes as fopen: "r", "w", "a" with "t" (text, the default) or "b".
// Text streams write a line feed as CR LF, drop CR on reading and end at the byte 0x1A.
// A file opened for writing is built beside the old one and takes its place at dos_close, so
// an unfinished or failed write never destroys the previous contents.

struct dos_file;
dos_file* dos_open(const char* name, const char* mode);  // null on failure
int dos_getc(dos_file* file);                            // -1 at the end
int dos_putc(int byte, dos_file* file);
int dos_puts(const char* text, dos_file* file);
int dos_write(const void* bytes, std::size_t count, dos_file* file);
int dos_printf(dos_file* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
int dos_error(const dos_file* file);  // non-zero once a write has failed
int dos_close(dos_file* file);        // 0, or -1 when the file could not be completed
// How many files could not be written since power-on: refused when opened for writing, or not
// completed at dos_close. A caller whose writer reports failures only on the screen compares
// the count before and after.
int dos_failed_writes();

// An advisory lock on the current directory, for a read-modify-write of a file in it that is
// replaced by rename (so that the file itself cannot carry the lock): another game waits for it
// as long as its holder lives. 0 when the lock is held; 1 when the file system gives no lock,
// and nothing is held. Locks do not nest.
int dos_lock_current_dir();
void dos_unlock_current_dir();

// ---------------------------------------------------------------------------------------------
// Directories and drives.

int dos_get_current_dir(char* buffer, int size);  // "C:\PATH"; 0 ok, 1 when it does not fit
int dos_current_drive();                          // 1 is A:
int dos_select_drive(int drive);                  // 1 is A:; returns the number of drives
int dos_change_dir(const char* path);             // 0 ok, non-zero on failure

enum : std::uint8_t {
    dos_attr_read_only = 0x01,
    dos_attr_hidden = 0x02,
    dos_attr_system = 0x04,
    dos_attr_directory = 0x10,
    dos_attr_archive = 0x20,
};

struct dos_find_data {
    std::uint8_t attribute;
    std::uint16_t time;  // DOS packed time
    std::uint16_t date;  // DOS packed date
    std::uint32_t size;
    char name[13];  // 8.3, upper case
    int search;     // the machine's own search handle
};
int dos_find_first(const char* pattern, int attribute, dos_find_data* found);  // 0 when found
int dos_find_next(dos_find_data* found);                                       // 0 when found
// As dos_find_first, for a caller that keeps only matches whose attribute is exactly the one
// asked for: only those are delivered (dos_find_next goes on alike), and entries whose kind
// rules them out are never looked at closer.
int dos_find_first_exact(const char* pattern, int attribute, dos_find_data* found);

// The critical-error handler answers 3 (fail the call) or another DOS answer.
using critical_error_handler_fn = int (*)();
critical_error_handler_fn dos_set_critical_error_handler(critical_error_handler_fn handler);
long dos_free_space(int drive);  // 1 is A:; -1 on failure (after the handler for a critical error)

// ---------------------------------------------------------------------------------------------
// DOS/V kanji font service (BIOS interrupt 15h, function 50h).

struct far_address {
    std::uint16_t segment;
    std::uint16_t offset;
};
// kind 0 half-width, 1 full-width. Returns AH: 0 on success with the routine's address.
int bios_font_lookup(int kind, int width, int height, far_address* routine);
// Calls a glyph routine: the bitmap of code, rows of ceil(width / 8) bytes, into destination.
void bios_font_call(far_address routine, std::uint16_t code, std::uint8_t* destination);
