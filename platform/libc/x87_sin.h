// sin through a 387's FSIN, on bit patterns: the same instructions in the DOS build and in
// the native test on the host's own x87. The precision control is set to 53 bits first and
// restored after, so the value is rounded as a double, to nearest. FSIN itself is exact to
// well under a double's last bit for the arguments the program uses.
#pragma once

#include <cstdint>

namespace libc {

inline std::uint64_t x87_sin(std::uint64_t x) {
    std::uint64_t result;
    std::uint16_t saved;
    asm volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t control = std::uint16_t((saved & ~0x0F00u) | 0x0200u);  // 53 bits, nearest
    asm volatile(
        "fldcw %2\n\t"
        "fldl %1\n\t"
        "fsin\n\t"
        "fstpl %0\n\t"
        "fldcw %3"
        : "=m"(result)
        : "m"(x), "m"(control), "m"(saved));
    return result;
}

}  // namespace libc
