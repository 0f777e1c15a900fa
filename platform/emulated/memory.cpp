// Memory: the real-mode address space that far pointers index.
//
// Models 1 MiB of conventional and upper memory, plus the 64 KiB just past it that a
// segment of FFFFh reaches (no A20 wrap). Video memory is the part at A0000h (mode 13h)
// and B8000h (text); the program's far statics are handed out below A0000h, each at
// offset 0 of a segment of its own, the way a DOS linker places far data segments.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"

namespace {

constexpr std::uint32_t memory_size = 0x110000;
constexpr std::uint16_t first_static_segment = 0x2000;  // above a typical DOS and program image
constexpr std::uint16_t end_static_segment = 0xA000;    // video memory begins here

// Zero-initialised before any constructor runs, so far statics can claim it at load.
std::uint8_t memory[memory_size];
std::uint16_t next_static_segment = first_static_segment;

}  // namespace

namespace emu {
std::uint8_t* const memory_base = memory;
}

namespace pc {

far_ptr reserve_far_static(std::uint32_t bytes, const void* initial) {
    const std::uint32_t paragraphs = (bytes + 15) / 16;
    if (bytes > 0x10000 || next_static_segment + paragraphs > end_static_segment) {
        // A build-time mistake (a buffer too big for a segment): stop at load.
        std::abort();
    }
    const far_ptr p{next_static_segment, 0};
    next_static_segment = std::uint16_t(next_static_segment + paragraphs);
    if (initial != nullptr) std::memcpy(emu::linear(p), initial, bytes);
    return p;
}

}  // namespace pc
