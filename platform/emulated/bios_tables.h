// What the video BIOS loads when it sets a mode: the default colour tables of the IBM VGA
// BIOS, as public references list them: mode 13h's default 256-colour DAC, and mode 03h's
// attribute palette and DAC defaults.
#pragma once

#include <array>
#include <cstdint>

namespace emu::bios {

// Mode 13h: 16 text colours, 16 greys, nine 24-entry hue rings, 8 black.
std::array<std::uint8_t, 768> mode_13h_palette();
// Mode 03h: the 64-entry EGA palette in entries 0..63; the rest black.
std::array<std::uint8_t, 768> mode_03h_palette();
// Mode 03h attribute controller palette: attribute colour -> DAC entry.
constexpr std::array<std::uint8_t, 16> text_attribute_palette{
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace emu::bios
