// A picture on the host side: what the raster makes and the screenshot writers take.
#pragma once

#include <cstdint>
#include <vector>

namespace monitor {

// Rows from the top, pixels from the left, three bytes a pixel (red, green, blue), no
// padding: pixel (x, y) starts at rgb[3 * (width * y + x)].
struct image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

// A picture's size in pixels, without the pixels.
struct picture_size {
    std::uint32_t w = 0, h = 0;
    bool operator==(const picture_size&) const = default;
};

}  // namespace monitor
