// The player's board in answer files and save slots, and the completion sequence.
#pragma once

// The name of a puzzle's answer file: the puzzle's name (or path) cut at the first "." of its
// last path component, or kept whole when that has none, followed by ".PZA": PIC.PZQ gives
// PIC.PZA, SUB.DIR\X.PZQ gives SUB.DIR\X.PZA. Cut further to fit size; answer may be puzzle.
void answer_file_name(char* answer, const char* puzzle, int size);
// The file of save slot digit: the answer name with its last character replaced by the digit.
void slot_file_name(char* slot, const char* answer, char digit, int size);

int write_answer(const char* name);  // 0 ok, 1 failure (after its message)
void read_answer(const char* name);  // on any failure the board is blank
// Writes the board when answer_dirty is set, which it then clears; 1 when the write failed
// (answer_dirty stays set), else 0.
int save_answer_if_dirty(const char* name);
int file_exists(const char* name);
void congratulate();
