// Clamping runs to the DAC's 256 entries: the part of a request that names real
// entries. Requests within the table come back unchanged.
#pragma once

#include <cstdint>

#include "palette/palette.h"

namespace palette::detail {

struct clamped_run {
    std::int16_t first;        // 0 .. 256
    std::int16_t count;        // 0 .. 256 - first
    std::uint16_t skip_bytes;  // bytes of the caller's run before the triple of `first`
};

inline clamped_run clamp_run(std::int16_t first, std::int16_t count) {
    std::int32_t f = first, c = count < 0 ? 0 : count, skip = 0;
    if (f < 0) {
        skip = -f < c ? -f : c;  // the triples meant for entries below 0
        c -= skip;
        f = 0;
    }
    if (f > dac_entries) f = dac_entries;
    if (f + c > dac_entries) c = dac_entries - f;
    return {std::int16_t(f), std::int16_t(c), std::uint16_t(3 * skip)};
}

}  // namespace palette::detail
