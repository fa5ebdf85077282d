// Where the 640 x 200 screen goes in the window. A CGA monitor showed it at 4:3, each pixel 2.4
// times as tall as wide. To stay sharp every screen pixel covers whole device pixels: scale N
// is N device pixels across and round(2.4 N) down, so N = 1 is 640 x 400, 2 is 1280 x 1000,
// 3 is 1920 x 1400, 5 is 3200 x 2400 (exactly 4:3). A window gets the largest such scale that
// fits, centred with black bars; one too small even for scale 1 gets the largest 4:3 picture
// that fits, no longer sharp.
#pragma once

#include <algorithm>

#include "platform/front_end.h"

struct screen_placement {
    int x, y, width, height;
    bool operator==(const screen_placement&) const = default;
};

// round(2.4 * scale) in whole numbers.
constexpr int vertical_scale_for(int scale) {
    return (24 * scale + 5) / 10;
}

constexpr int scaled_width(int scale) {
    return screen_width * scale;
}
constexpr int scaled_height(int scale) {
    return screen_height * vertical_scale_for(scale);
}

// The largest scale whose picture fits in width x height; 0 when not even scale 1 fits.
constexpr int largest_fitting_scale(int width, int height) {
    int scale = 0;
    while (scaled_width(scale + 1) <= width && scaled_height(scale + 1) <= height) ++scale;
    return scale;
}

constexpr screen_placement place_screen(int output_width, int output_height) {
    int width = 0, height = 0;
    if (int scale = largest_fitting_scale(output_width, output_height); scale > 0) {
        width = scaled_width(scale);
        height = scaled_height(scale);
    } else {
        width = std::min(output_width, output_height * 4 / 3);
        height = width * 3 / 4;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    return {(output_width - width) / 2, (output_height - height) / 2, width, height};
}
