// The emulated PC's time: virtual time, and lengths of it, in whole picoseconds. A duration
// rather than a bare integer, so that a count of frames or dots cannot be added to a time
// by mistake: a frame becomes a time only through a mode's frame period (timing.h) or the
// beam (crt.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace emu {

using picoseconds = std::chrono::duration<std::int64_t, std::pico>;

// A time the clock never reaches: no event to come, a wait that cannot end.
inline constexpr picoseconds never = picoseconds::max();

}  // namespace emu
