// Runs: how the drawing library moves bytes. A run of n bytes goes as n div 4
// double-words from its first byte, with no alignment step, then n mod 4 single bytes.
// Each helper advances the pointers it is given past what it moved.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace gfx::detail {

// The colour in all four bytes, so one write fills four pixels.
inline std::uint32_t replicate(std::uint8_t colour) { return colour * 0x01010101u; }

inline void fill_dwords(pc::far_ptr& dst, std::uint16_t dwords, std::uint32_t pattern) {
    pc::far_fill32(dst, pattern, dwords);
    dst = pc::far_add(dst, std::uint16_t(4 * dwords));
}

inline void copy_dwords(pc::far_ptr& dst, pc::far_ptr& src, std::uint16_t dwords) {
    pc::far_copy32(dst, src, dwords);
    dst = pc::far_add(dst, std::uint16_t(4 * dwords));
    src = pc::far_add(src, std::uint16_t(4 * dwords));
}

inline void fill_run(pc::far_ptr& dst, std::uint16_t bytes, std::uint32_t pattern) {
    fill_dwords(dst, std::uint16_t(bytes / 4), pattern);
    for (std::uint16_t n = bytes % 4; n != 0; --n) {
        pc::far_write8(dst, std::uint8_t(pattern));
        dst = pc::far_add(dst, 1);
    }
}

inline void copy_run(pc::far_ptr& dst, pc::far_ptr& src, std::uint16_t bytes) {
    copy_dwords(dst, src, std::uint16_t(bytes / 4));
    for (std::uint16_t n = bytes % 4; n != 0; --n) {
        pc::far_write8(dst, pc::far_read8(src));
        dst = pc::far_add(dst, 1);
        src = pc::far_add(src, 1);
    }
}

}  // namespace gfx::detail
