// A window surface's pixel as 0x00RRGGBB, whatever the surface's own layout.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace test_support {
inline std::uint32_t rgb_at(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 px = 0;
    std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}
}  // namespace test_support
