// SPDX-License-Identifier: MIT
// The leavings of writers that were killed: temporary files and scratch directories named with
// their writer's process id. Only those whose writer is gone are ever taken for leavings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The writer's process id in a leaving's name: prefix, the id, "-" and six letters or digits.
// 0 when the name is not of that form.
long leaving_owner(std::string_view name, std::string_view prefix);

// A temporary file whose writer (owner) is gone and that nobody holds a lock on. A writer in
// another process-id space may show as gone; its lock tells.
bool is_abandoned_file(const std::string& path, long owner);

// A scratch directory whose writer (owner, 0 when its name has none) is gone: one with an owner
// untouched for ten minutes (it holds no lock to tell a writer elsewhere), one without for a day.
bool is_abandoned_directory(const std::string& path, long owner);

// A file or a directory with everything in it; links are removed, never followed.
void remove_leaving(const std::string& path);

// Removes, in directory, every file named prefix... (with an owner) that is abandoned, and
// every file named prefix followed by six letters alone (the form of older versions) that is
// untouched for a day.
void remove_abandoned_files(const std::string& directory, std::string_view prefix);

// Removes, in directory, every directory named prefix... that is abandoned, with its contents;
// the number removed.
int remove_abandoned_directories(const std::string& directory, std::string_view prefix);
// The same among names only (entries of directory that the caller has listed already).
int remove_abandoned_directories(const std::string& directory, std::string_view prefix,
                                 const std::vector<std::string>& names);
