// The monitor's picture as a canvas wants it: RGBA bytes, and the box that changed.
//
// The live raster (monitor/raster.h) keeps a packed picture and says which runs of each row
// the last frame changed. The page keeps an RGBA copy in step with it, converting only those
// runs, and redraws only the box around them (putImageData takes a dirty rectangle), so a
// frame in which a few stars moved costs a few rows, not the whole picture.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/live_raster.h"
#include "monitor/raster.h"

namespace web {

// A rectangle of the picture; empty when width or height is 0.
struct box {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const box&, const box&) = default;
};

class canvas_image {
public:
    // Brings the RGBA copy up to `picture`, where `changed` says it changed (a picture of
    // another size is converted whole), and returns the box around what changed.
    box update(const monitor::packed_image& picture,
               const std::vector<monitor::row_change>& changed);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // width * height pixels of R, G, B, A (A always 255), rows from the top.
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }

private:
    std::uint32_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace web
