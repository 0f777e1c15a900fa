// Every timing figure of the emulated PC, in one place.
//
// CRT figures are the standard VGA register sets that the BIOS programs for modes 13h
// and 03h (horizontal total 100 character clocks, vertical total 449 lines, 400 shown).
// Access costs follow a VGA card on a fast ISA or local bus: half a microsecond an I/O
// cycle. That is quick enough for what raster programs of the time relied on: a 16-bit
// status poll that sees blanking begin, one more poll and a four-byte DAC write all
// land inside the 6.4 us of a line's blanking.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/emulated/time.h"

namespace emu::timing {

// A second, for the exact arithmetic of dots: dot D of a mode is D * second / dot_hz
// after the mode's first.
inline constexpr picoseconds second = std::chrono::seconds(1);

struct crt_mode {
    std::int64_t dot_hz;            // dot clock
    std::uint32_t dots_per_char;    // 8 or 9
    std::uint32_t chars_per_line;   // horizontal total
    std::uint32_t chars_shown;      // displayed characters of a line
    std::uint32_t lines_per_frame;  // vertical total
    std::uint32_t lines_shown;      // displayed lines
    std::uint32_t retrace_first;    // first line of vertical retrace (Input Status #1 bit 3)
    std::uint32_t retrace_lines;

    constexpr std::uint32_t dots_per_line() const { return dots_per_char * chars_per_line; }
    constexpr std::uint32_t dots_shown() const { return dots_per_char * chars_shown; }
    constexpr std::uint64_t dots_per_frame() const {
        return std::uint64_t(dots_per_line()) * lines_per_frame;
    }
    // One frame, rounded down to the picosecond (about 14.27 ms, 70.09 frames a second).
    constexpr picoseconds frame_period() const {
        return std::int64_t(dots_per_frame()) * second / dot_hz;
    }
    // Whole frames in `t`, from the whole seconds of it (exact for the day-long limits
    // the command line works with): a count, not a time.
    constexpr std::int64_t frames_in(picoseconds t) const {
        return t / second * dot_hz / std::int64_t(dots_per_frame());
    }
};

// Mode 13h: 25.175 MHz, 8-dot characters, each 320-pixel row shown on two lines.
inline constexpr crt_mode mode_13h{25'175'000, 8, 100, 80, 449, 400, 412, 2};
// Mode 03h: 28.322 MHz, 9-dot characters, 25 rows of 16 lines.
inline constexpr crt_mode mode_03h{28'322'000, 9, 100, 80, 449, 400, 412, 2};

// I/O: a port read or write, as one ISA cycle to the card.
constexpr picoseconds port_read = std::chrono::nanoseconds(500);
constexpr picoseconds port_write = std::chrono::nanoseconds(500);

// BIOS services, as the time their code takes before returning.
constexpr picoseconds bios_set_video_mode = std::chrono::milliseconds(1);  // registers, DAC, memory
constexpr picoseconds bios_dac_block_setup =
    std::chrono::microseconds(2);                                     // then a port_write each
constexpr picoseconds bios_key_check = std::chrono::microseconds(2);  // INT 16h AH = 01h
constexpr picoseconds console_char = std::chrono::microseconds(10);   // a character by the teletype

// Keyboard: a byte takes about a millisecond on the keyboard's serial line; held keys
// repeat after half a second at about 10.9 characters a second.
constexpr picoseconds keyboard_byte = std::chrono::milliseconds(1);
constexpr picoseconds typematic_delay = std::chrono::milliseconds(500);
constexpr picoseconds typematic_period = picoseconds(91'743'119'266);  // 1 / 10.9 s

// Text mode: the cursor and blinking characters change phase every 16 frames.
constexpr std::uint32_t blink_half_period_frames = 16;

}  // namespace emu::timing
