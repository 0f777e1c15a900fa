// Block loads through the video BIOS, each at the start of a vertical retrace, and the
// scratch palette the fades compute into.
#include "gfx/retrace.h"
#include "palette/clamp.h"
#include "palette/palette.h"

namespace palette {

PC_FAR_STATIC(palette_work, palette_bytes);

void load_palette(pc::far_ptr palette) {
    gfx::wait_for_retrace();
    pc::bios_set_dac_block(0, dac_entries, palette);
}

void load_palette_range(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    const detail::clamped_run r = detail::clamp_run(first, count);
    gfx::wait_for_retrace();
    pc::bios_set_dac_block(std::uint16_t(r.first), std::uint16_t(r.count),
                           pc::far_add(run, r.skip_bytes));
}

void blank_palette() {
    for (std::uint16_t j = 0; j < palette_bytes; ++j)
        pc::far_write8(pc::far_add(palette_work, j), 0);
    load_palette(palette_work);
}

}  // namespace palette
