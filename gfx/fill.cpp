// Fills of the target: whole, a band of rows, a rectangle, a span of one row.
#include "gfx/clip.h"
#include "gfx/gfx.h"
#include "gfx/runs.h"

namespace gfx {

using detail::clip_rect;
using detail::clipped_rect;

void clear_target(std::uint8_t colour) {
    // 64000 is a multiple of 4, so fill_run sends 16000 double-words and no single bytes.
    pc::far_ptr dst{draw_target, 0};
    detail::fill_run(dst, surface_bytes, detail::replicate(colour));
}

void clear_rows(std::int16_t rows, std::uint8_t colour) {
    // 80 double-words make one row of 320 bytes. clip_rows holds the count to 0..200, so the
    // product is at most 16000.
    pc::far_ptr dst{draw_target, 0};
    detail::fill_dwords(dst, std::uint16_t(80 * detail::clip_rows(rows)),
                        detail::replicate(colour));
}

void fill_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint8_t colour) {
    clipped_rect r;
    if (!clip_rect(x, y, width, height, r)) return;
    const std::uint32_t pattern = detail::replicate(colour);
    const std::uint16_t width_bytes = std::uint16_t(r.width);
    pc::far_ptr dst{draw_target, std::uint16_t(row_offset[r.y] + r.x)};
    for (std::int16_t row = r.height; row != 0; --row) {
        detail::fill_run(dst, width_bytes, pattern);
        // fill_run has left dst just past the part it filled, so the rest of the width leads to
        // the same column one row down: 10 bytes from offset 5 end at 15, and 15 + 310 = 325.
        dst = pc::far_add(dst, std::uint16_t(surface_width - r.width));
    }
}

void fill_row_span(std::int16_t y, std::int16_t x, std::int16_t length, std::uint8_t colour) {
    clipped_rect r;
    // A span is a rectangle one row high; x goes first here, though this function takes y first.
    if (!clip_rect(x, y, length, 1, r)) return;
    pc::far_ptr dst{draw_target, std::uint16_t(row_offset[r.y] + r.x)};
    detail::fill_run(dst, std::uint16_t(r.width), detail::replicate(colour));
}

}  // namespace gfx
