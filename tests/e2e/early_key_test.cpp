// A key pressed during the fade-in is waiting when the frame loop is first reached: the
// faded-in first frame goes straight to the flash, without a single iteration.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/run_intro.h"

namespace {

using e2e::ms;

const e2e::recorded_run& run() {
    static const e2e::recorded_run r =
        e2e::run_intro({{e2e::space, 100 * ms, 100 * ms}, {e2e::esc, 2000 * ms, 100 * ms}},
                       emu::console_target::screen);
    return r;
}

TEST(early_key, the_scene_never_moves_and_flashes_to_white) {
    std::vector<const emu::frame*> scene;
    for (const auto& f : run().frames)
        if (f.mode == pc::mode_graphics_320x200 &&
            std::any_of(f.memory.begin(), f.memory.end(), [](std::uint8_t b) { return b >= 225; }))
            scene.push_back(&f);  // the logo's gold is up
    ASSERT_GT(scene.size(), 40u);
    for (const emu::frame* f : scene) ASSERT_EQ(f->memory, scene.front()->memory);
    const emu::frame& last = *scene.back();
    for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(last.palette[std::size_t(i)], 63);
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(run().keystrokes_left, 2u);  // neither key was ever read
}

}  // namespace
