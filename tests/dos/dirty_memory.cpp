// DIRTY.EXE: fills every byte of the memory DOS gave it beyond its own code and data with
// A5h and ends, so that the next program DOS loads there starts in memory that no zeroing
// loader or earlier run has left tidy: a static it forgets to set up then holds A5h bytes.
#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/pc.h"

extern "C" const bool dos_needs_vga = false;
extern "C" char __stack_top[];

extern "C" int dos_main() {
    std::uint16_t code_segment;
    asm("movw %%cs, %0" : "=r"(code_segment));
    const auto near_end = std::uint16_t(
        code_segment + (std::uint32_t(reinterpret_cast<std::uintptr_t>(__stack_top)) + 15) / 16);
    const pc::far_ptr psp_top{dos::psp_segment, 2};
    const auto memory_top =
        std::uint16_t(pc::far_read8(psp_top) | pc::far_read8(pc::far_add(psp_top, 1)) << 8);
    // 4 KiB at a time: 256 paragraphs, 1024 double-words.
    for (std::uint32_t segment = near_end; segment < memory_top; segment += 256) {
        const std::uint32_t paragraphs = memory_top - segment < 256 ? memory_top - segment : 256;
        pc::far_fill32({std::uint16_t(segment), 0}, 0xA5A5A5A5u, std::uint16_t(paragraphs * 4));
    }
    pc::console_printf("%u KB filled\n", unsigned((memory_top - near_end) / 64));
    return 0;
}
