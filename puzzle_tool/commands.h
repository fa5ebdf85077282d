// SPDX-License-Identifier: MIT
// The commands of tavik-puzzle: check, solve, convert and print.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs the tool with its arguments (without the program name); returns the exit status.
int run_puzzle_tool(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
