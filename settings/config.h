// SPDX-License-Identifier: MIT
// The configuration file.
#pragma once

void read_config(const char* name);
void write_config(const char* name);

// A data_path without a drive letter names a directory of the current drive; start-up keeps it
// in full as data_dir. Given the text as the file had it and the directory it named, the file
// gets that text back while data_dir is still that directory.
void keep_data_path_text(const char* given, const char* resolved);
