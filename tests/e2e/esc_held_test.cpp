// Esc pressed to leave the graphics phase and still held when the first copper frame
// ends: the port reads 01h then, and the text phase ends after that one frame.
#include <gtest/gtest.h>

#include "tests/e2e/run_intro.h"

namespace {

using e2e::ms;

TEST(esc_held, text_phase_ends_after_one_copper_frame) {
    const e2e::recorded_run r =
        e2e::run_intro({{e2e::esc, 1500 * ms, 3000 * ms}}, emu::console_target::screen);
    int copper = 0;
    for (const auto& f : r.frames)
        if (f.mode == pc::mode_text_80x25 && f.changes.size() == 128) ++copper;
    EXPECT_EQ(copper, 1);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
