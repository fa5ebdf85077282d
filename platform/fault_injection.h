// For tests: make the host's disk fail.
#pragma once

// After this many more bytes have been written to files (all files together), every further
// write fails as on a full disk; a negative value turns the fault off. machine_reset turns it
// off.
void machine_fail_writes_after(long bytes);

// A step of writing a file that fails from now on, every time, until turned off with none
// (machine_reset turns it off too): making the new file beside the old one, giving it the old
// file's mode, flushing it to the disk, or putting it in the old one's place.
enum class file_step { none, create, set_mode, sync, rename };
void machine_fail_file_step(file_step step);
