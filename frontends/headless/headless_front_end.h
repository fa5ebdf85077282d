// SPDX-License-Identifier: MIT
// The front end without a window: keys from a script, screenshots and text read-backs on
// request, no real waiting.
#pragma once

#include <memory>
#include <string>

#include "platform/front_end.h"

class script_front_end : public front_end {
  public:
    // Why the script stopped the run before its end (a token not understood, a failed read),
    // found only as it was played; empty otherwise.
    virtual const std::string& script_complaint() const = 0;
};

// keys_file is a script path, or "-" for standard input; the script is read as it is played.
// A script in a regular file is checked in full first: on one that cannot be read or holds a
// token that is not understood, returns null with a one-line message in error. A pipe is
// checked as it is read: a bad token then ends the run in order (script_complaint).
std::unique_ptr<script_front_end> make_headless_front_end(const std::string& keys_file,
                                                          std::string* error);
