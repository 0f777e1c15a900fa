// Standard output sent to a file or a pipe: the page goes there, byte for byte, and the
// text screen stays empty while the bar runs behind nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/run_intro.h"

namespace {

using e2e::ms;

TEST(redirected, page_goes_to_standard_output_and_the_screen_stays_empty_under_the_bar) {
    const e2e::recorded_run r =
        e2e::run_intro({{e2e::space, 1000 * ms, 100 * ms}, {e2e::esc, 3000 * ms, 100 * ms}},
                       emu::console_target::redirected);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.stdout_bytes.size(), 1190u);  // 1,180 of row text and five CR LF
    int text_frames = 0, bar_frames = 0;
    for (const auto& f : r.frames) {
        if (f.mode != pc::mode_text_80x25) continue;
        ++text_frames;
        bar_frames += f.changes.size() == 128;
        for (std::size_t cell = 0; cell < 2000; ++cell) {
            ASSERT_EQ(f.memory[2 * cell], ' ') << "frame " << f.number << ", cell " << cell;
            ASSERT_EQ(f.memory[2 * cell + 1], 0x07) << "frame " << f.number << ", cell " << cell;
        }
        ASSERT_EQ(f.text.cursor_row, 0);
        ASSERT_EQ(f.text.cursor_col, 0);
    }
    EXPECT_GT(bar_frames, 100);
    EXPECT_GE(text_frames, bar_frames);
}

}  // namespace
