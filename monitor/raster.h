// The monitor's side of the VGA: turns a displayed frame into pixels.
//
// Mode 13h gives 320 x 200 (a pixel per byte of graphics memory), mode 03h 720 x 400
// (80 x 25 cells of 9 x 16 dots), the sizes screenshots conventionally have. Each pixel
// takes the colour the DAC held when the beam drew it, so palette writes during the frame
// land where a real monitor would show them, between lines or inside one.
//
// Left out: the border (overscan colour), the underline (colour text mode places it on a
// line no cell has), the 32 KiB of text memory past the first page, and the "snow" some
// DACs showed when written during display. Sources: the IBM VGA's documented attribute
// controller, DAC and cursor registers (FreeVGA's register pages) and the BIOS's mode
// 03h and 13h register tables.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/font.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace monitor {

// A 6-bit DAC component as an 8-bit one: the top two bits repeat in the low two, so 0
// stays 0, 63 becomes 255 and the steps stay even (within one of v * 255 / 63). Only the
// low six bits of `v` count, as on the DAC.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    v &= 0x3F;
    return std::uint8_t(v << 2 | v >> 4);
}

// Draws `f` into `out`, reusing its storage. The text mode's glyphs come from `glyphs`.
// Returns false, leaving `out` empty, for a mode other than 13h and 03h or for a frame
// that holds less video memory than its mode shows.
//
// Mode 13h: pixel (x, y) is memory[320 y + x] & pel_mask, looked up when its first dot
// (line 2y, dot 2x) was scanned. Mode 03h: a cell is a character byte then an attribute
// byte; foreground = attribute bits 0-3, background = bits 4-6 with bit 7 blinking the
// foreground when blinking is enabled, else bits 4-7; attribute colours reach the DAC
// through the attribute palette and the PEL mask. The cursor fills its cell's lines
// cursor_start..cursor_end with the foreground colour while it is on. The border
// (overscan) is not part of the picture.
bool rasterize(const emu::frame& f, const font& glyphs, image& out);

// The same picture for a window: a pixel per 32-bit word, 0x00RRGGBB (red in bits
// 16-23, which is how X11 and most 32-bit surfaces lay it out), rows from the top, no
// padding.
struct packed_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The RGB picture of a packed one (a screenshot of what the window shows), and back.
void unpack(const packed_image& in, image& out);
void pack(const image& in, packed_image& out);

}  // namespace monitor
