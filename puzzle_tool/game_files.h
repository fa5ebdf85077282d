// The game's own reader and writer, run on the machine layer: the file's directory becomes a
// DOS drive, and the reader's message boxes are caught instead of shown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "puzzle_tool/puzzle_data.h"

// Sets up the machine for the tool (graphics mode, the catching front end) and puts it back
// to its power-on state at the end.
class tool_machine {
  public:
    tool_machine();
    ~tool_machine();
    tool_machine(const tool_machine&) = delete;
    tool_machine& operator=(const tool_machine&) = delete;
};

// The first line of every message box shown since the last call, in order.
std::vector<std::string> take_messages();

// Fails, naming the file and the line, when the file holds a NUL byte (a binary file).
void refuse_binary(const std::string& path, const std::string& bytes);
// The whole file (read_input_file), or a tool_error naming it.
std::string read_host_file(const std::string& path);
// Writes the file whole with write_output_file: a failure leaves nothing behind.
void write_host_file(const std::string& path, const std::string& bytes);

// A folder of the system's temporary place where the game's writer makes a file before it is
// moved to output; removed with everything in it when it goes out of scope.
class scratch_directory {
  public:
    explicit scratch_directory(const std::string& output);
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    std::filesystem::path path;
};

// Makes the host file's directory the current DOS drive and returns the file's DOS name there
// (its 8.3 name or the alias the machine lists); a tool_error when it has none.
std::string enter_directory_of(const std::string& path);

// Reads a puzzle file of the block form or the grid form (chosen by the name, as the game
// does) with load_puzzle. A tool_error with the reader's message when it refuses the file.
puzzle_data read_game_puzzle(const std::string& path);

// Writes the puzzle with write_puzzle in the form its name asks for (.TXT the grid form, any
// other the block form) to the host path: built under a DOS name in a scratch directory, then
// written with write_output_file, so a failure leaves nothing behind.
void write_game_puzzle(const puzzle_data& puzzle, const std::string& path);

// Writes the game's answer for the board in the model, as write_answer makes it under its DOS
// name, to the host path with write_output_file.
void write_answer_beside(const std::string& dos_name, const std::string& path);

// The answer file the game reads for the puzzle at path, in the same directory (see
// answer_file_name). enter_directory_of must have been called for path.
std::string answer_name_for(const std::string& dos_name);
