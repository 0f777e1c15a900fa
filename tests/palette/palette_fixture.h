// A fixture for the palette library: a fresh machine in mode 13h, far buffers for the
// palettes and runs the tests hand in, and ways to watch the DAC.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/gfx.h"
#include "palette/palette.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"

namespace palette_test {

using emu::picoseconds;
using rgb = std::array<std::uint8_t, 3>;
using bytes = std::vector<std::uint8_t>;

// Mode 13h frames: 800 dots by 449 lines at 25.175 MHz.
constexpr picoseconds frame_ps = 800LL * 449 * emu::timing::second / 25'175'000;

extern const pc::far_ptr source_palette;  // 768 bytes
extern const pc::far_ptr run_area;        // 4096 bytes for runs and the guards around them

bytes read_far(pc::far_ptr p, std::uint16_t n);
void write_far(pc::far_ptr p, const bytes& b);
rgb dac(int index);
bytes whole_dac();  // all 768 components as the DAC holds them now

class palette_test : public ::testing::Test {
protected:
    void SetUp() override;
    static emu::machine& m() { return emu::the_machine(); }
};

}  // namespace palette_test
