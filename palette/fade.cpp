// Fades from and to black over 32 levels, of the whole table or of a run.
//
// Each level is computed into palette_work first and then loaded after its own retrace
// wait, so a fade spans 32 displayed frames as long as a level computes within a frame.
// Level 31 is the brightest: a fade in stops at 31/32 of the source.
#include "palette/clamp.h"
#include "palette/palette.h"

namespace palette {

namespace {

constexpr std::int16_t top_level = 31;

// palette_work[j] := (level * source[j]) >> 5 for the first `bytes` bytes: one 16-bit
// multiply and a shift, no division.
void scale_into_work(pc::far_ptr source, std::uint16_t bytes, std::int16_t level) {
    for (std::uint16_t j = 0; j < bytes; ++j) {
        const std::uint16_t c = pc::far_read8(pc::far_add(source, j));
        const std::uint16_t scaled = std::uint16_t(std::uint16_t(level) * c) >> 5;
        pc::far_write8(pc::far_add(palette_work, j), std::uint8_t(scaled));
    }
}

void fade_run(std::int16_t first, std::int16_t count, pc::far_ptr run, bool in) {
    const detail::clamped_run r = detail::clamp_run(first, count);
    const pc::far_ptr source = pc::far_add(run, r.skip_bytes);
    const std::uint16_t bytes = std::uint16_t(3 * r.count);
    for (std::int16_t step = 0; step <= top_level; ++step) {
        const std::int16_t level = in ? step : std::int16_t(top_level - step);
        scale_into_work(source, bytes, level);
        load_palette_range(r.first, r.count, palette_work);
    }
}

}  // namespace

void fade_in(pc::far_ptr palette) {
    for (std::int16_t level = 0; level <= top_level; ++level) {
        scale_into_work(palette, palette_bytes, level);
        load_palette(palette_work);
    }
}

void fade_out(pc::far_ptr palette) {
    for (std::int16_t level = top_level; level >= 0; --level) {
        scale_into_work(palette, palette_bytes, level);
        load_palette(palette_work);
    }
}

void fade_in_range(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    fade_run(first, count, run, true);
}

void fade_out_range(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    fade_run(first, count, run, false);
}

}  // namespace palette
