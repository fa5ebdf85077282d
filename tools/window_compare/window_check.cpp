// SPDX-License-Identifier: MIT
// tavik_window_check WINDOW_ID SCREEN.pbm ACROSS DOWN WIDTH HEIGHT [SECONDS]: waits until the
// window is WIDTH x HEIGHT and shows the screen of the headless screenshot SCREEN.pbm, each
// screen pixel a block of ACROSS x DOWN device pixels, centred on black (at most SECONDS,
// default 10). Status 0 when it does; 1 with what differed the last time when it does not.
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/window_compare/window_pixels.h"

namespace {

int ignore_x_errors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr,
                     "usage: tavik_window_check WINDOW SCREEN.pbm ACROSS DOWN WIDTH HEIGHT "
                     "[SECONDS]\n");
        return 2;
    }
    Window window = std::strtoul(argv[1], nullptr, 0);
    std::optional<one_bit_picture> screen = read_pbm(argv[2]);
    const int across = std::atoi(argv[3]), down = std::atoi(argv[4]);
    const int width = std::atoi(argv[5]), height = std::atoi(argv[6]);
    const double seconds = argc == 8 ? std::atof(argv[7]) : 10;
    if (!screen || across < 1 || down < 1) {
        std::fprintf(stderr, "tavik_window_check: bad screen file or block size\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "tavik_window_check: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_errors);
    const auto give_up_at =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    std::string last = "the window could not be read";
    for (;;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            if (attributes.width != width || attributes.height != height) {
                last = "the window is " + std::to_string(attributes.width) + " x " +
                       std::to_string(attributes.height);
            } else if (XImage* image =
                           XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap)) {
                last = compare_window_image(image, *screen, across, down);
                XDestroyImage(image);
                if (last.empty()) break;
            }
        }
        if (std::chrono::steady_clock::now() > give_up_at) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    if (last.empty()) return 0;
    std::fprintf(stderr, "tavik_window_check: the window does not show %s at %d x %d: %s\n",
                 argv[2], across, down, last.c_str());
    return 1;
}
