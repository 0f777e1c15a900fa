// The drawing library: the 320 x 200, 256-colour mode and the surfaces drawn in it.
//
// A surface is 64000 bytes at offset 0 of a segment of its own, pixel (x, y) at offset
// 320 * y + x, so its segment alone names it. Every drawing operation writes the surface
// that `draw_target` names, `get_pixel` reads it, and every show operation copies from it
// to `screen`, byte for byte at the same offsets. Fills and opaque copies move each run
// as 32-bit double-words from its first byte, then its remaining (length mod 4) bytes one
// at a time; `blit_transparent` moves one byte at a time. The `_synced` operations first
// wait for the start of the next vertical retrace (gfx/retrace.h).
//
// Arguments past the surface are clipped, never refused:
// - a pixel off the surface is not written, and `get_pixel` returns 0 for it;
// - a rectangle, span or image keeps only the part that lies on the surface (negative x
//   or y cut its left or top, extents past column 319 or row 199 cut its right or bottom);
//   an image is cut the same way, so each surface pixel still gets the image byte that
//   lies over it and no image byte outside width * height is read;
// - a width, height or length of 0 or less draws nothing;
// - a row band is held to 0..200 rows.
// Within the limits the arguments pass through unchanged and every run is exactly the
// one described above. An image must lie within the segment of its pointer.
#pragma once

#include <cstdint>

#include "gfx/retrace.h"
#include "platform/pc.h"

namespace gfx {

constexpr std::int16_t surface_width = 320;
constexpr std::int16_t surface_height = 200;
constexpr std::uint16_t surface_bytes = 64000;

// The visible surface: mode 13h graphics memory at A000h.
constexpr pc::far_ptr screen = pc::graphics_memory;
// The library's off-screen surface, zero at load. The library never names it itself;
// callers make it the target with set_draw_target.
extern const pc::far_ptr offscreen_buffer;
// The segment of the surface that drawing writes and showing copies from. A000h at load
// and after every set_graphics_mode.
extern std::uint16_t draw_target;
// row_offset[y] = 320 * y: the start of each row, as constant data.
extern const std::uint16_t row_offset[surface_height];

// ---- Modes and target ----
void set_graphics_mode();                   // mode 13h, then the screen becomes the target
void set_text_mode();                       // mode 03h; the target is left as it was
void set_draw_target(pc::far_ptr surface);  // takes the segment; the offset is ignored

// ---- Fills ----
void clear_target(std::uint8_t colour);
void clear_rows(std::int16_t rows, std::uint8_t colour);  // rows 0 .. rows - 1
void fill_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint8_t colour);
void fill_row_span(std::int16_t y, std::int16_t x, std::int16_t length,
                   std::uint8_t colour);  // the row comes first

// ---- Presentation: target -> screen ----
void show_target();
void show_target_synced();
void show_rows(std::int16_t rows);
void show_rows_synced(std::int16_t rows);
void show_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
void show_rect_synced(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);

// ---- Pixels ----
void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour);
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);

// ---- Packed images: width * height bytes, row by row, no padding ----
void blit(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
          pc::far_ptr image);
// As blit, but image bytes of 0 leave the target's pixel as it was.
void blit_transparent(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                      pc::far_ptr image);

}  // namespace gfx
