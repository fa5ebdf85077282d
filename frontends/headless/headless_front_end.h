// The front end without a window: keys from a script, screenshots and text read-backs on
// request, no real waiting.
#pragma once

#include <memory>
#include <string>

#include "platform/front_end.h"

// keys_file is a script path, or "-" for standard input. On a script that cannot be read or
// holds a token that is not understood, returns null with a one-line message in error.
std::unique_ptr<front_end> make_headless_front_end(const std::string& keys_file, std::string* error);
