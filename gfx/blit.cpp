// Packed images into the target, opaque or with colour 0 transparent.
//
// The image is read as one sequence from its first byte; when clipping cuts its left or
// right, the bytes of each row that fall off the surface are stepped over, unread.
#include "gfx/clip.h"
#include "gfx/gfx.h"
#include "gfx/runs.h"

namespace gfx {

void blit(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
          pc::far_ptr image) {
    detail::clipped_rect r;
    if (!detail::clip_rect(x, y, width, height, r)) return;
    const std::uint16_t dst_step = std::uint16_t(surface_width - r.width);
    const std::uint16_t src_step = std::uint16_t(width - r.width);
    pc::far_ptr src = pc::far_add(image, r.image_skip);
    pc::far_ptr dst{draw_target, std::uint16_t(row_offset[r.y] + r.x)};
    for (std::int16_t row = r.height; row != 0; --row) {
        detail::copy_run(dst, src, std::uint16_t(r.width));
        dst = pc::far_add(dst, dst_step);
        src = pc::far_add(src, src_step);
    }
}

void blit_transparent(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                      pc::far_ptr image) {
    detail::clipped_rect r;
    if (!detail::clip_rect(x, y, width, height, r)) return;
    const std::uint16_t dst_step = std::uint16_t(surface_width - r.width);
    const std::uint16_t src_step = std::uint16_t(width - r.width);
    pc::far_ptr src = pc::far_add(image, r.image_skip);
    pc::far_ptr dst{draw_target, std::uint16_t(row_offset[r.y] + r.x)};
    for (std::int16_t row = r.height; row != 0; --row) {
        for (std::int16_t col = r.width; col != 0; --col) {
            const std::uint8_t value = pc::far_read8(src);
            if (value != 0) pc::far_write8(dst, value);
            dst = pc::far_add(dst, 1);
            src = pc::far_add(src, 1);
        }
        dst = pc::far_add(dst, dst_step);
        src = pc::far_add(src, src_step);
    }
}

}  // namespace gfx
