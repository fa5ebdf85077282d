// SPDX-License-Identifier: MIT
// tavik-puzzle: checks, solves, converts and prints puzzles with the game's own reader and
// writer.
#include <iostream>
#include <string>
#include <vector>

#include "puzzle_tool/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return run_puzzle_tool(arguments, std::cout, std::cerr);
}
