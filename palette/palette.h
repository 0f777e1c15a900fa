// The palette library: everything the program does to the DAC's 256 colour entries.
//
// A palette is 768 bytes, 256 entries of red, green, blue (6-bit components, 0..63). A
// run is `count` consecutive triples for entries first .. first + count - 1: triple k is
// the colour of entry first + k, and a pointer to a run addresses its first triple.
// Single entries go through the DAC ports at once; loads go through the video BIOS after
// the wait for the next vertical retrace. Fades scale each component c by a level L of
// 0..31 as (L * c) >> 5, computing into `palette_work` and loading one level per retrace.
//
// Runs outside the table are clamped, never refused, so that nothing outside
// `palette_work`, the caller's run or the DAC's 256 entries is ever touched:
// - a negative count counts as 0;
// - entries below 0 are cut from the front of the run (its first triples are skipped,
//   so every remaining entry keeps the triple meant for it);
// - entries from 256 on are cut from its end;
// - what is left is what the operation works on: a fade scales, and a rotation turns,
//   only those triples, and the load covers only those entries.
// A run cut to nothing still makes the loads the operation would make, each after its
// retrace wait, with a count of 0 (the BIOS writes no entry then); a rotation of nothing
// leaves the caller's buffer untouched. Within the limits (0 <= first, 0 <= count,
// first + count <= 256) every argument passes through unchanged.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace palette {

constexpr std::int16_t dac_entries = 256;
constexpr std::uint16_t palette_bytes = 768;

// The fades' scratch palette: zero at load; keeps its contents between calls.
extern const pc::far_ptr palette_work;

// ---- Single entries, through the ports, with no retrace wait ----
// The index is taken modulo 256; rgb points at three bytes: red, green, blue.
void set_dac_colour(std::int16_t index, const std::uint8_t* rgb);
void get_dac_colour(std::int16_t index, std::uint8_t* rgb);

// ---- Loads, each after wait_for_retrace ----
void load_palette(pc::far_ptr palette);  // all 256 entries
void load_palette_range(std::int16_t first, std::int16_t count, pc::far_ptr run);
void blank_palette();  // palette_work := 0, then loaded: every entry black

// ---- Fades: 32 loads, one per retrace. The source is never changed. ----
// fade_in ends at level 31, 31/32 of the source (63 -> 61); fade_out ends all black.
void fade_in(pc::far_ptr palette);
void fade_out(pc::far_ptr palette);
// The same on a run; the scaled run lands at the start of palette_work.
void fade_in_range(std::int16_t first, std::int16_t count, pc::far_ptr run);
void fade_out_range(std::int16_t first, std::int16_t count, pc::far_ptr run);

// ---- Rotations by one entry, in the caller's buffer, then one load of the run ----
void rotate_palette_left(std::int16_t first, std::int16_t count,
                         pc::far_ptr run);  // P Q R -> Q R P
void rotate_palette_right(std::int16_t first, std::int16_t count,
                          pc::far_ptr run);  // P Q R -> R P Q

// ---- The flash to white ----
// 30 passes over entries 0..254 as the DAC holds them (entry 255 is left alone): a
// component of 58 or more becomes 63, any other grows by 3; 15 ms pause after each pass.
void fade_to_white();

}  // namespace palette
