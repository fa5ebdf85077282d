// SPDX-License-Identifier: MIT
// Writing the puzzle model as a puzzle file of either form.
#pragma once

void write_puzzle(char* name);  // name turned to upper case in place
void write_grid_puzzle(char* name);
