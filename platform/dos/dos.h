// What the DOS runtime's pieces share: the start-up's findings and the way out.
#pragma once

#include <cstdint>

namespace dos {

extern std::uint16_t psp_segment;  // the program segment prefix DOS made for us
extern bool has_387;               // a 387 or later is there for FSIN

// The memory the program's far buffers reach to, counted from its program segment
// prefix, against the block DOS gave it, in paragraphs. The buffers are reserved by the
// static initialisers; one that does not fit is counted but not touched, so that the
// start-up can say how much the whole program needs.
struct memory_use {
    std::uint32_t needed_paragraphs;
    std::uint32_t given_paragraphs;
};
memory_use far_memory_use();

// INT 21h AH = 4Ch: back to DOS with this exit status.
[[noreturn]] void exit(std::uint8_t status);
// INT 21h AH = 40h: `bytes` from DS:`data` to a DOS handle, as they are.
void write(std::uint16_t handle, const char* data, std::uint16_t bytes);

}  // namespace dos

// The program the start-up runs (the intro, or a test's own), and whether it needs a VGA:
// without one the start-up says so and ends with status 1 before the program starts.
extern "C" int dos_main();
extern "C" const bool dos_needs_vga;
