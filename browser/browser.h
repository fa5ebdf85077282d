// SPDX-License-Identifier: MIT
// The directory browser and the drive and path operations it shares with the rest of the game.
#pragma once

extern int critical_error_flag;

// name: 80 bytes, written only when the player accepts. 0 when accepted, 1 when left.
int browse_for_file(char* name, const char* title);
void go_to_path(char* path, int* drives);  // path: 60 bytes, changed in place
int drive_ready(char letter);
int critical_error_handler();
