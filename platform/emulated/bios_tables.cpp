#include "platform/emulated/bios_tables.h"

namespace emu::bios {

namespace {

using palette = std::array<std::uint8_t, 768>;

void set(palette& p, int entry, int r, int g, int b) {
    p[3 * entry] = std::uint8_t(r), p[3 * entry + 1] = std::uint8_t(g),
          p[3 * entry + 2] = std::uint8_t(b);
}

// Entry i of the EGA palette: bits 2/1/0 add 2Ah to red/green/blue, bits 5/4/3 add 15h.
void ega(palette& p, int entry, int i) {
    set(p, entry, 0x2A * (i >> 2 & 1) + 0x15 * (i >> 5 & 1),
        0x2A * (i >> 1 & 1) + 0x15 * (i >> 4 & 1), 0x2A * (i & 1) + 0x15 * (i >> 3 & 1));
}

// The 16 text colours in their text-mode DAC slots: 0-5, 20 (brown), 7, 56-63.
constexpr std::uint8_t text_colour_slot[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                               56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

palette mode_03h_palette() {
    palette p{};
    for (int i = 0; i < 64; ++i) ega(p, i, i);
    return p;
}

palette mode_13h_palette() {
    palette p{};
    for (int i = 0; i < 16; ++i) ega(p, i, text_colour_slot[i]);
    constexpr std::uint8_t greys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                        0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) set(p, 16 + i, greys[i], greys[i], greys[i]);
    // Nine rings of 24 hues: blue -> magenta -> red -> yellow -> green -> cyan -> blue.
    struct ring {
        int h, l, a, b, c;
    };
    constexpr ring rings[9] = {{0x3F, 0x00, 0x10, 0x1F, 0x2F}, {0x3F, 0x1F, 0x27, 0x2F, 0x37},
                               {0x3F, 0x2D, 0x31, 0x36, 0x3A}, {0x1C, 0x00, 0x07, 0x0E, 0x15},
                               {0x1C, 0x0E, 0x11, 0x15, 0x18}, {0x1C, 0x14, 0x16, 0x18, 0x1A},
                               {0x10, 0x00, 0x04, 0x08, 0x0C}, {0x10, 0x08, 0x0A, 0x0C, 0x0E},
                               {0x10, 0x0B, 0x0C, 0x0D, 0x0F}};
    for (int r = 0; r < 9; ++r) {
        const auto [H, L, a, b, c] = rings[r];
        const int up[5] = {L, a, b, c, H};  // a component rising from L to H
        int e = 32 + 24 * r;
        for (int i = 0; i < 4; ++i) set(p, e++, up[i], L, H);  // blue -> magenta
        for (int i = 4; i > 0; --i) set(p, e++, H, L, up[i]);  // magenta -> red
        for (int i = 0; i < 4; ++i) set(p, e++, H, up[i], L);  // red -> yellow
        for (int i = 4; i > 0; --i) set(p, e++, up[i], H, L);  // yellow -> green
        for (int i = 0; i < 4; ++i) set(p, e++, L, H, up[i]);  // green -> cyan
        for (int i = 4; i > 0; --i) set(p, e++, L, up[i], H);  // cyan -> blue
    }
    return p;
}

}  // namespace emu::bios
