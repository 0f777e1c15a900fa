// Packed images into the target, opaque or with colour 0 transparent.
//
// The image is read as one sequence from its first byte; when clipping cuts its left or
// right, the bytes of each row that fall off the surface are stepped over, unread.
#include "gfx/clip.h"
#include "gfx/gfx.h"
#include "gfx/runs.h"

namespace gfx {

namespace {

// Where an image's visible part starts in the image and on the target, and how far each
// pointer steps from the end of one row to the start of the next.
struct image_walk {
    detail::clipped_rect r;
    pc::far_ptr src, dst;
    std::uint16_t src_step, dst_step;
};

bool start_walk(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                pc::far_ptr image, image_walk& w) {
    if (!detail::clip_rect(x, y, width, height, w.r)) return false;
    w.dst_step = std::uint16_t(surface_width - w.r.width);
    w.src_step = std::uint16_t(width - w.r.width);
    w.src = pc::far_add(image, w.r.image_skip);
    w.dst = pc::far_ptr{draw_target, std::uint16_t(row_offset[w.r.y] + w.r.x)};
    return true;
}

}  // namespace

void blit(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
          pc::far_ptr image) {
    image_walk w;
    if (!start_walk(x, y, width, height, image, w)) return;
    for (std::int16_t row = w.r.height; row != 0; --row) {
        detail::copy_run(w.dst, w.src, std::uint16_t(w.r.width));
        w.dst = pc::far_add(w.dst, w.dst_step);
        w.src = pc::far_add(w.src, w.src_step);
    }
}

void blit_transparent(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                      pc::far_ptr image) {
    image_walk w;
    if (!start_walk(x, y, width, height, image, w)) return;
    for (std::int16_t row = w.r.height; row != 0; --row) {
        for (std::int16_t col = w.r.width; col != 0; --col) {
            const std::uint8_t value = pc::far_read8(w.src);
            if (value != 0) pc::far_write8(w.dst, value);
            w.dst = pc::far_add(w.dst, 1);
            w.src = pc::far_add(w.src, 1);
        }
        w.dst = pc::far_add(w.dst, w.dst_step);
        w.src = pc::far_add(w.src, w.src_step);
    }
}

}  // namespace gfx
