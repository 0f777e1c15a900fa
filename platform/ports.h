// The PC's I/O ports that the program uses, and the bits it tests.
#pragma once

#include <cstdint>

namespace pc::ports {

inline constexpr std::uint16_t keyboard_data = 0x60;  // last scan code the keyboard sent

inline constexpr std::uint16_t pel_mask = 0x3C6;
inline constexpr std::uint16_t dac_read_index = 0x3C7;   // next three DAC Data reads: r, g, b
inline constexpr std::uint16_t dac_write_index = 0x3C8;  // next three DAC Data writes: r, g, b
inline constexpr std::uint16_t dac_data = 0x3C9;
inline constexpr std::uint16_t input_status_1 = 0x3DA;  // read only (colour modes)

// Input Status #1
inline constexpr std::uint8_t status_blanking = 0x01;  // no pixels shown: horizontal or vertical
inline constexpr std::uint8_t status_retrace = 0x08;   // vertical retrace in progress

}  // namespace pc::ports
