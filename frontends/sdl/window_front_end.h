// SPDX-License-Identifier: MIT
// The front end in a real window (SDL2). It lives in a module of its own, tavik-window.so,
// which only a window run loads: a headless run maps no SDL, X11 or audio library.
#pragma once

#include <memory>
#include <string>

#include "platform/front_end.h"

// Loads the module, found beside the program (the build tree) or in ../lib/tavik from it (an
// installed <prefix>/games/tavik), and opens the window. scale 0 picks one that fits the
// display. Screenshots (F12) go to the pictures folder, or to play_folder where there is none.
// Returns null with a one-line message in error when the module cannot be loaded or no window
// can be opened.
std::unique_ptr<front_end> load_window_front_end(int scale, bool fullscreen,
                                                 const std::string& play_folder,
                                                 std::string* error);

// The module's entry point, looked up by this name; it is the same as load_window_front_end
// once the module is loaded. The number changes whenever its parameters do.
inline constexpr char window_entry_name[] = "tavik_open_window_2";
extern "C" front_end* tavik_open_window_2(int scale, bool fullscreen,
                                          const std::string& play_folder, std::string* error);
