// SPDX-License-Identifier: MIT
// The program's entry: start-up, the play loop, shutdown.
#pragma once

// Runs the game with its own command line (host options already removed). Returns the exit
// status, always 0.
int run_tavik(int argc, char** argv);
// Puts the machine and the game (the model, the kanji font state, the puzzle list) back to
// their power-on state, as a new run of the program finds them.
void reset_game();
