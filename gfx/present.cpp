// Presentation: copying the target, or part of it, to the same offsets of the screen.
#include "gfx/clip.h"
#include "gfx/gfx.h"
#include "gfx/runs.h"

namespace gfx {

// The operations share these bodies rather than calling one another: a synced show is
// the retrace wait followed by exactly the copy of its unsynced twin.
namespace {

void copy_all() {
    pc::far_ptr src{draw_target, 0};
    pc::far_ptr dst = screen;
    detail::copy_run(dst, src, surface_bytes);
}

void copy_rows(std::int16_t rows) {
    pc::far_ptr src{draw_target, 0};
    pc::far_ptr dst = screen;
    detail::copy_dwords(dst, src, std::uint16_t(80 * rows));
}

void copy_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
    detail::clipped_rect r;
    if (!detail::clip_rect(x, y, width, height, r)) return;
    const std::uint16_t start = std::uint16_t(row_offset[r.y] + r.x);
    const std::uint16_t step = std::uint16_t(surface_width - r.width);
    pc::far_ptr src{draw_target, start};
    pc::far_ptr dst{screen.segment, start};
    for (std::int16_t row = r.height; row != 0; --row) {
        detail::copy_run(dst, src, std::uint16_t(r.width));
        src = pc::far_add(src, step);
        dst = pc::far_add(dst, step);
    }
}

}  // namespace

void show_target() { copy_all(); }

void show_target_synced() {
    wait_for_retrace();
    copy_all();
}

void show_rows(std::int16_t rows) { copy_rows(detail::clip_rows(rows)); }

void show_rows_synced(std::int16_t rows) {
    wait_for_retrace();
    copy_rows(detail::clip_rows(rows));
}

void show_rect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
    copy_rect(x, y, width, height);
}

void show_rect_synced(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height) {
    wait_for_retrace();
    copy_rect(x, y, width, height);
}

}  // namespace gfx
