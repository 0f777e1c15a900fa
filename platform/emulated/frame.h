// What the monitor was sent during one displayed frame: enough for the host's raster to
// draw every dot in the colour the DAC held when that dot was scanned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/time.h"
#include "platform/video_modes.h"

namespace emu {

// One DAC entry changed while the frame's lines were being displayed.
struct dac_change {
    std::uint32_t dot;  // dots since the frame's first displayed dot (line * dots_per_line + x)
    std::uint8_t index;
    std::uint8_t rgb[3];  // 6-bit components
};

struct text_state {
    std::array<std::uint8_t, 16> attribute_palette{};  // AR00-AR0F: attribute colour -> DAC entry
    std::uint8_t overscan = 0;                         // AR11: border colour -> DAC entry
    bool blink_enabled = true;                         // AR10 bit 3
    bool line_graphics = true;                         // AR10 bit 2: 9th column rule for C0h-DFh
    std::uint8_t cursor_row = 0, cursor_col = 0;
    std::uint8_t cursor_start = 13, cursor_end = 14;  // CR0A / CR0B: scan lines of the cell
    bool cursor_on = true;                            // blink phase of the cursor this frame
    bool blink_on = true;                             // blink phase of blinking characters
};

struct frame {
    std::uint64_t number = 0;                 // counts every displayed frame since power-on
    picoseconds start_ps{};                   // virtual time of the first displayed dot
    picoseconds retrace_ps{};                 // virtual time the vertical retrace after it begins
    std::uint8_t mode = pc::mode_text_80x25;  // 13h or 03h
    std::uint32_t dots_per_line = 0;          // 800 in mode 13h, 900 in mode 03h (active: 640, 720)
    std::uint8_t pel_mask = 0xFF;
    std::array<std::uint8_t, 768> palette{};  // the DAC as the first displayed dot was scanned
    std::vector<dac_change> changes;          // in order of time
    // Video memory as the first displayed dot was scanned: 64000 bytes of A000:0000 in
    // mode 13h, 4000 bytes of B800:0000 (character, attribute) in mode 03h.
    std::vector<std::uint8_t> memory;
    text_state text;  // mode 03h only
};

}  // namespace emu
