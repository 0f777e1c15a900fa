// Clipping: what is left of a request once the parts off the surface are cut away.
// Arguments within the surface come back unchanged, so the operations' runs are the same
// whether or not anything was cut; only out-of-range requests ever see a difference.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

namespace gfx::detail {

struct clipped_rect {
    std::int16_t x, y, width, height;  // the part on the surface
    // Bytes of an image of the requested width, drawn at the requested position, that
    // lie before the byte now at (x, y). 0 when nothing was cut at the top or left.
    std::uint16_t image_skip;
};

// Cuts the width x height rectangle at (x, y) to the surface. Returns false when
// nothing of it is left (a size of 0 or less, or entirely off the surface).
inline bool clip_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                      clipped_rect& out) {
    // 32-bit arithmetic: x + width must not wrap for extents near the int16 limits.
    std::int32_t left = x, top = y;
    std::int32_t right = std::int32_t(x) + width, bottom = std::int32_t(y) + height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > surface_width) right = surface_width;
    if (bottom > surface_height) bottom = surface_height;
    if (left >= right || top >= bottom) return false;
    out.x = std::int16_t(left);
    out.y = std::int16_t(top);
    out.width = std::int16_t(right - left);
    out.height = std::int16_t(bottom - top);
    out.image_skip = std::uint16_t((top - y) * std::int32_t(width) + (left - x));
    return true;
}

inline bool on_surface(std::int16_t x, std::int16_t y) {
    return x >= 0 && x < surface_width && y >= 0 && y < surface_height;
}

// A band of rows from the top holds 0 to 200 rows.
inline std::int16_t clip_rows(std::int16_t rows) {
    if (rows < 0) return 0;
    if (rows > surface_height) return surface_height;
    return rows;
}

}  // namespace gfx::detail
