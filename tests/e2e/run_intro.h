// Runs the whole intro once, in this process, on the emulated PC, and keeps every frame
// the monitor was sent. The intro's state is static, so a test program runs it once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/frame.h"
#include "platform/emulated/machine.h"
#include "tests/support/intro_run.h"

namespace e2e {

using test_support::key_press;

struct recorded_run {
    std::vector<emu::frame> frames;
    std::string stdout_bytes;
    int status = -1;
    std::size_t keystrokes_left = 0;  // in the BIOS buffer when the program returned
};

recorded_run run_intro(const std::vector<key_press>& keys, emu::console_target console);

constexpr emu::key space{0x39, false};
constexpr emu::key esc = emu::key_esc;
constexpr emu::picoseconds ms = std::chrono::milliseconds(1);

// The colour of pixel (x, y) of a mode 13h frame as it was scanned.
void pixel_colour(const emu::frame& f, int x, int y, std::uint8_t rgb[3]);

}  // namespace e2e
