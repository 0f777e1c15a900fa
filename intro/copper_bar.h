// The copper bar: a magenta band of 127 scan lines that sweeps up and down behind the
// text page, made only of changes to DAC entry 0 timed line by line by the beam.
#pragma once

#include <cstdint>

namespace intro {

// bar_table[i]: the bar begins after bar_table[i] + 1 displayed lines, i = frame mod 128.
extern std::uint16_t bar_table[128];
extern std::uint16_t bar_phase;           // frames shown so far, wrapping at 65536
extern const std::uint8_t bar_colour[3];  // red, green, blue multipliers of a level

void fill_bar_table();
// One display frame of the bar, with interrupts off from its retrace wait to its last
// colour write.
void copper_frame();
// Runs frames until the keyboard controller shows Esc pressed after one. Returns 0.
int run_copper_bar();

}  // namespace intro
