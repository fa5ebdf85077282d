// SPDX-License-Identifier: MIT
// Filling and dotting cells, and the test of solved rows and columns.
#pragma once

int toggle_fill(int column, int row, int solved_count);
int mark_dot(int column, int row, int solved_count);
int check_row(int row);
int check_column(int column);
int count_solved_lines();
