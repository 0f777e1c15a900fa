// Screenshots: an RGB image as an 8-bit-per-channel PNG.
#pragma once

#include <cstdint>
#include <string>

#include "host/capture/atomic_file.h"
#include "monitor/image.h"

namespace host {

// The shape of the image's pixels, as a PNG's pHYs chunk gives it with no unit: x pixels
// across take as long as y pixels down. Zero on either: no chunk (square, by PNG's rule).
struct pixel_aspect {
    std::uint32_t x = 0, y = 0;
};

// Writes `img` to `path`, which appears only once it is complete (see atomic_file.h).
// An image whose pixel storage does not match its size is refused.
write_result write_png(const monitor::image& img, const std::string& path,
                       pixel_aspect aspect = {});

}  // namespace host
