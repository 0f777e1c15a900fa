// Software interrupts into the BIOS and DOS. Every general register goes in and comes back
// as the call left it (BIOSes differ in what they keep, so we assume nothing survives);
// EBP, DS and ES are saved around the call and ESP's high half is cleared after it, since
// the compiler's code addresses the stack through all of ESP.
#pragma once

#include <cstdint>

namespace dos {

struct registers {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    std::uint32_t es = 0;              // loaded into ES for the call
    bool carry = false, zero = false;  // the flags the call returned
};

template <std::uint8_t vector>
inline void interrupt(registers& r) {
    std::uint32_t a = r.eax, b = r.ebx, c = r.ecx, d = r.edx, s = r.es, flags_out = 0;
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %%si, %%es\n\t"
        "int %[vector]\n\t"
        "pushfw\n\t"
        "popw %%di\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        "andl $0xFFFF, %%esp"
        : "+a"(a), "+b"(b), "+c"(c), "+d"(d), "+S"(s), "=D"(flags_out)
        : [vector] "i"(vector)
        : "memory", "cc");
    r.eax = a, r.ebx = b, r.ecx = c, r.edx = d;
    r.carry = (flags_out & 0x0001) != 0;
    r.zero = (flags_out & 0x0040) != 0;
}

}  // namespace dos
