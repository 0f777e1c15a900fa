/*
 * Converts packed pixels to canvas bytes and works out the rectangle to redraw. A new size
 * converts the whole picture; otherwise only the listed runs are converted while the box grows
 * around them. The bytes persist between calls, so a change missing from the list never reaches
 * them.
 */
#include "web/canvas_image.h"

#include <algorithm>

namespace web {

namespace {
// 0x00RRGGBB as the bytes R, G, B, FFh.
void convert(const std::uint32_t* from, std::size_t count, std::uint8_t* to) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = from[i];
        to[4 * i + 0] = std::uint8_t(p >> 16);
        to[4 * i + 1] = std::uint8_t(p >> 8);
        to[4 * i + 2] = std::uint8_t(p);
        to[4 * i + 3] = 0xFF;
    }
}
}  // namespace

box canvas_image::update(const monitor::packed_image& picture,
                         const std::vector<monitor::row_change>& changed) {
    const std::size_t pixels = std::size_t(picture.width) * picture.height;
    // A new object has size 0, so its first non-empty picture is converted whole, whatever
    // `changed` says.
    if (picture.width != width_ || picture.height != height_ || rgba_.size() != pixels * 4) {
        width_ = picture.width;
        height_ = picture.height;
        rgba_.resize(pixels * 4);
        convert(picture.pixels.data(), pixels, rgba_.data());
        return pixels ? box{0, 0, std::int32_t(width_), std::int32_t(height_)} : box{};
    }
    // Starts inside out, so the first run sets both sides; right still at -1 afterwards means
    // nothing changed.
    std::int32_t left = std::int32_t(width_), right = -1, top = -1, bottom = -1;
    const std::size_t rows = std::min<std::size_t>(changed.size(), height_);
    for (std::size_t y = 0; y < rows; ++y) {
        const monitor::row_change& c = changed[y];
        if (c.empty()) continue;
        for (int i = 0; i < c.count; ++i) {
            // Runs include both ends: at width 640, -3..700 is clipped to 0..639, and 650..700 to
            // 650..639, which is skipped.
            const std::int32_t first = std::max<std::int32_t>(c.runs[i].first, 0);
            const std::int32_t last =
                std::min<std::int32_t>(c.runs[i].last, std::int32_t(width_) - 1);
            if (last < first) continue;
            const std::size_t at = y * width_ + std::size_t(first);
            convert(&picture.pixels[at], std::size_t(last - first + 1), &rgba_[at * 4]);
            left = std::min(left, first);
            right = std::max(right, last);
            if (top < 0) top = std::int32_t(y);
            bottom = std::int32_t(y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace web
