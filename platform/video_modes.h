// The two video modes the intro uses, by their BIOS numbers (INT 10h, AH = 00h): what the
// program sets, what the machine reports and what each frame says it shows.
#pragma once

#include <cstdint>

namespace pc {

constexpr std::uint8_t mode_graphics_320x200 = 0x13;  // 256 colours, a byte a pixel at A000h
constexpr std::uint8_t mode_text_80x25 = 0x03;        // 16 colours, 9 x 16 cells at B800h

}  // namespace pc
