// The drawing operations' effect on a whole segment, pixel by pixel: the slow, plain
// statement of what the library does fast, clipping included.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>

#include "tests/gfx/surface_fixture.h"

namespace gfx_test {

struct rect {
    std::int16_t x, y, width, height;
};

inline std::ostream& operator<<(std::ostream& os, const rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

inline bool inside(const rect& r, int px, int py) {
    return px >= r.x && px < std::int32_t(r.x) + r.width && py >= r.y &&
           py < std::int32_t(r.y) + r.height;
}

// Calls f(px, py, offset) for each surface pixel inside r.
inline void for_each_pixel(const rect& r, const std::function<void(int, int, int)>& f) {
    for (int py = 0; py < 200; ++py)
        for (int px = 0; px < 320; ++px)
            if (inside(r, px, py)) f(px, py, 320 * py + px);
}

}  // namespace gfx_test
