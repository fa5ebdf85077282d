// The front end in a real window (SDL2).
#pragma once

#include <memory>
#include <string>

#include "platform/front_end.h"

// scale 0 picks one that fits the display. Returns null with a one-line message in error when
// no window can be opened.
std::unique_ptr<front_end> make_sdl_front_end(int scale, bool fullscreen, std::string* error);
