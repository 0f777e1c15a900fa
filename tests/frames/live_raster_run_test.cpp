// The live raster over a whole run of the intro (the "late" script: the scene, the flash,
// the page with the copper bar through several blinks of the cursor, the page after Esc),
// frame by frame against rasterize().
#include <gtest/gtest.h>

#include "monitor/live_raster.h"
#include "tests/frames/scripts.h"
#include "tests/support/live_check.h"

namespace {

// Glyphs with every row different, so that any line made from the wrong cells shows.
const monitor::font& test_font() {
    static const monitor::font f = [] {
        monitor::glyph_rows rows{};
        for (int c = 0; c < 256; ++c)
            for (int line = 0; line < 16; ++line)
                rows[std::size_t(c)][line] = std::uint8_t(c * 7 ^ line * 37);
        return monitor::font_from_rows(rows);
    }();
    return f;
}

TEST(live_raster_run, every_frame_of_a_run_is_the_plain_raster) {
    monitor::live_raster live;
    std::vector<std::uint32_t> before;
    int frames = 0, text_frames = 0;
    bool ok = true;
    const int status = frames::run_script(*frames::find_script("late"), [&](const emu::frame& f) {
        if (!ok) return;
        ASSERT_TRUE(live.update(f, test_font()));
        const testing::AssertionResult r = test_support::live_matches(live, f, test_font(), before);
        if (!r) {
            ok = false;
            ADD_FAILURE() << "frame " << f.number << ": " << r.message();
        }
        ++frames;
        text_frames += f.mode == pc::mode_text_80x25;
    });
    EXPECT_EQ(status, 0);
    EXPECT_GT(frames, 600);
    EXPECT_GT(text_frames, 150);
}

}  // namespace
