// The library's state: the off-screen surface, the target and the row table.
#include "gfx/gfx.h"

namespace gfx {

PC_FAR_STATIC(offscreen_buffer, surface_bytes);

std::uint16_t draw_target = screen.segment;

// Written out as data, 320 * y for y = 0 .. 199, so that nothing computes it at run time.
#define GFX_ROW(y) std::uint16_t(320 * (y))
#define GFX_ROWS10(y)                                                                           \
    GFX_ROW(y), GFX_ROW(y + 1), GFX_ROW(y + 2), GFX_ROW(y + 3), GFX_ROW(y + 4), GFX_ROW(y + 5), \
        GFX_ROW(y + 6), GFX_ROW(y + 7), GFX_ROW(y + 8), GFX_ROW(y + 9)
const std::uint16_t row_offset[surface_height] = {
    GFX_ROWS10(0),   GFX_ROWS10(10),  GFX_ROWS10(20),  GFX_ROWS10(30),  GFX_ROWS10(40),
    GFX_ROWS10(50),  GFX_ROWS10(60),  GFX_ROWS10(70),  GFX_ROWS10(80),  GFX_ROWS10(90),
    GFX_ROWS10(100), GFX_ROWS10(110), GFX_ROWS10(120), GFX_ROWS10(130), GFX_ROWS10(140),
    GFX_ROWS10(150), GFX_ROWS10(160), GFX_ROWS10(170), GFX_ROWS10(180), GFX_ROWS10(190),
};
#undef GFX_ROWS10
#undef GFX_ROW

void set_draw_target(pc::far_ptr surface) { draw_target = surface.segment; }

}  // namespace gfx
