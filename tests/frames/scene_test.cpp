// Every mode 13h frame of one pinned key script (FRAME_SCRIPT, test suite FRAME_SUITE)
// against the scene model: the screen must always be one of the model's presented states,
// in their order. A frame that is not names the first pixels that differ and what the
// model put there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/frames/scene_model.h"
#include "tests/frames/scripts.h"

namespace {

std::string differences(const std::vector<std::uint8_t>& got, const frames::scene_model& m) {
    std::string out;
    int n = 0;
    for (int i = 0; i < 64000; ++i)
        if (got[std::size_t(i)] != m.screen()[std::size_t(i)]) {
            if (++n <= 8)
                out += "\n  (" + std::to_string(i % 320) + ", " + std::to_string(i / 320) +
                       "): " + std::to_string(got[std::size_t(i)]) + ", the model has " +
                       std::to_string(m.screen()[std::size_t(i)]) + " from " +
                       m.owner(i % 320, i / 320);
        }
    return std::to_string(n) + " pixels differ:" + out;
}

TEST(FRAME_SUITE, every_graphics_frame_is_a_state_of_the_model_in_order) {
    const frames::script* s = frames::find_script(FRAME_SCRIPT);
    ASSERT_NE(s, nullptr);
    std::srand(1);  // the model draws the stars from the generator's initial state
    frames::scene_model model;
    int checked = 0;
    bool failed = false;
    const int status = frames::run_script(*s, [&](const emu::frame& f) {
        if (f.mode != pc::mode_graphics_320x200 || failed) return;
        ++checked;
        if (f.memory == model.screen()) return;
        // The next state that looks different: presenting a region that did not change
        // shows nothing new.
        const std::vector<std::uint8_t> before = model.screen();
        for (int tries = 0; model.screen() == before && tries < 4; ++tries) model.present_next();
        if (f.memory != model.screen()) {
            failed = true;
            ADD_FAILURE() << "frame " << f.number << " after " << model.presentations()
                          << " presentations: " << differences(f.memory, model);
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_GT(checked, 60);

    // The run did exercise what the model checks.
    if (failed) return;
    const auto& c = model.covered();
    for (int kind = 0; kind < 3; ++kind) EXPECT_GT(c.kinds[kind], 0) << "kind " << kind;
    EXPECT_EQ(c.kinds[0] + c.kinds[1] + c.kinds[2], 60);
    if (std::string(FRAME_SCRIPT) == "late") {
        EXPECT_GT(model.presentations(), 3 * 118);  // over three bounce cycles
        EXPECT_GT(c.overshooting_wraps, 0);
        EXPECT_GT(c.stars_under_logo, 0);
        EXPECT_GT(c.stars_under_ball, 0);
        EXPECT_EQ(c.highest_ball_y, 49);
        EXPECT_EQ(c.lowest_ball_y, 4);
    }
}

}  // namespace
