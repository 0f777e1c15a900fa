// Single pixels of the target.
#include "gfx/clip.h"
#include "gfx/gfx.h"

namespace gfx {

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t colour) {
    // The test comes before the table lookup: row_offset has entries only for y = 0..199.
    if (!detail::on_surface(x, y)) return;
    pc::far_write8({draw_target, std::uint16_t(row_offset[y] + x)}, colour);
}

std::uint8_t get_pixel(std::int16_t x, std::int16_t y) {
    // 0 is also a colour, so callers cannot tell the two apart.
    if (!detail::on_surface(x, y)) return 0;
    return pc::far_read8({draw_target, std::uint16_t(row_offset[y] + x)});
}

}  // namespace gfx
