// sin without a floating-point unit, on bit patterns: the argument reduced by pi/4 and the
// series summed in 128-bit fixed point, then rounded once to the nearest double. That is
// some 70 bits more than a double holds, so the result is the correctly rounded sine in
// all but vanishingly rare cases, which is what the host's C library gives for the bar
// table's arguments (tests/libc checks all of them against it).
//
// Covers |x| < 8, a period and a quarter, which is all the program asks for; larger
// arguments give NaN rather than a value reduced with too few bits of pi.
#pragma once

#include <cstdint>

namespace libc::soft {

std::uint64_t sin(std::uint64_t x);

}  // namespace libc::soft
