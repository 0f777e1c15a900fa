// Rotating a run of entries by one, in the caller's buffer, then loading it from there.
// Repeated calls cycle the colours through the entries, one entry per call.
#include "palette/clamp.h"
#include "palette/palette.h"

namespace palette {

namespace {

std::uint8_t byte_at(pc::far_ptr run, std::uint16_t j) {
    return pc::far_read8(pc::far_add(run, j));
}
void set_byte(pc::far_ptr run, std::uint16_t j, std::uint8_t v) {
    pc::far_write8(pc::far_add(run, j), v);
}

}  // namespace

void rotate_palette_left(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    const detail::clamped_run r = detail::clamp_run(first, count);
    const pc::far_ptr p = pc::far_add(run, r.skip_bytes);
    if (r.count > 0) {
        const std::uint16_t last = std::uint16_t(3 * (r.count - 1));
        const std::uint8_t saved[3] = {byte_at(p, 0), byte_at(p, 1), byte_at(p, 2)};
        for (std::uint16_t j = 0; j < last; ++j) set_byte(p, j, byte_at(p, std::uint16_t(j + 3)));
        for (std::uint16_t k = 0; k < 3; ++k) set_byte(p, std::uint16_t(last + k), saved[k]);
    }
    load_palette_range(r.first, r.count, p);
}

void rotate_palette_right(std::int16_t first, std::int16_t count, pc::far_ptr run) {
    const detail::clamped_run r = detail::clamp_run(first, count);
    const pc::far_ptr p = pc::far_add(run, r.skip_bytes);
    if (r.count > 0) {
        const std::uint16_t last = std::uint16_t(3 * (r.count - 1));
        const std::uint8_t saved[3] = {byte_at(p, last), byte_at(p, std::uint16_t(last + 1)),
                                       byte_at(p, std::uint16_t(last + 2))};
        // Descending, so each byte moves before the one behind it overwrites it.
        for (std::int32_t j = std::int32_t(last) - 1; j >= 0; --j)
            set_byte(p, std::uint16_t(j + 3), byte_at(p, std::uint16_t(j)));
        for (std::uint16_t k = 0; k < 3; ++k) set_byte(p, k, saved[k]);
    }
    load_palette_range(r.first, r.count, p);
}

}  // namespace palette
