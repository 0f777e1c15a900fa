/*
 * Draws a frame as three-byte RGB and converts such pictures to and from 32-bit words; each
 * function sizes its output first, then fills it through a raw pointer or in place.
 */
#include "monitor/raster.h"

#include "monitor/scan.h"

namespace monitor {

using namespace scan;

bool rasterize(const emu::frame& f, const font& glyphs, image& out) {
    const picture_size size = size_for(f);
    if (size.w == 0) {
        out.width = out.height = 0;
        out.rgb.clear();
        return false;
    }
    out.width = size.w;
    out.height = size.h;
    out.rgb.resize(std::size_t(size.w) * size.h * 3);
    // size_for() gives a nonzero size only to the two modes with enough memory behind them, so the
    // else branch is always 80x25 text.
    if (f.mode == pc::mode_graphics_320x200)
        raster_13h<false>(f, out.rgb.data());
    else
        raster_03h<false>(f, glyphs, out.rgb.data());
    return true;
}

void unpack(const packed_image& in, image& out) {
    out.width = in.width;
    out.height = in.height;
    out.rgb.resize(std::size_t(in.width) * in.height * 3);
    std::uint8_t* p = out.rgb.data();
    for (std::size_t i = 0; i < std::size_t(in.width) * in.height; ++i, p += 3) {
        const std::uint32_t v = in.pixels[i];
        // The top byte is dropped: 0x00123456 becomes 12h, 34h, 56h.
        p[0] = std::uint8_t(v >> 16);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v);
    }
}

void pack(const image& in, packed_image& out) {
    out.width = in.width;
    out.height = in.height;
    out.pixels.resize(std::size_t(in.width) * in.height);
    // `in.rgb` must already hold width * height * 3 bytes, which scale() checks before it calls.
    const std::uint8_t* src = in.rgb.data();
    for (std::uint32_t& v : out.pixels) {
        v = std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
        src += 3;
    }
}

}  // namespace monitor
