// What the DOS runtime's pieces share: the start-up's findings and the way out.
#pragma once

#include <cstdint>

namespace dos {

extern std::uint16_t psp_segment;  // the program segment prefix DOS made for us
extern bool has_387;               // a 387 or later is there for FSIN

// INT 21h AH = 4Ch: back to DOS with this exit status.
[[noreturn]] void exit(std::uint8_t status);
// INT 21h AH = 40h: `bytes` from DS:`data` to a DOS handle, as they are.
void write(std::uint16_t handle, const char* data, std::uint16_t bytes);

}  // namespace dos

// The program the start-up runs: the intro, or a test's own.
extern "C" int dos_main();
