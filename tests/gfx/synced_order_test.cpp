// The synced shows on the bus: both polls of the retrace wait come before any byte moves,
// then the copy goes as double-word runs (each rectangle row's remainder byte by byte).
#include <cstdio>
#include <string>
#include <vector>

#include "tests/gfx/surface_fixture.h"
#include "tests/support/bus_log.h"

namespace gfx_test {
namespace {

constexpr std::uint16_t screen_segment = 0xA000;

std::string copy_line(std::uint16_t dst_segment, std::uint16_t src_segment, int offset,
                      int dwords) {
    char s[64];
    std::snprintf(s, sizeof s, "copy32 %04X:%04X <- %04X:%04X x%d", dst_segment, offset,
                  src_segment, offset, dwords);
    return s;
}

struct synced_case {
    const char* name;
    void (*show)();
    std::vector<int> runs;  // offset, dwords of each double-word run, in order
};

std::vector<synced_case> cases() {
    std::vector<int> rect_runs;  // the reflection region: 68 rows of 25 bytes, 6 dwords + 1
    for (int row = 131; row < 131 + 68; ++row)
        rect_runs.push_back(320 * row + 130), rect_runs.push_back(6);
    return {
        {"show_target_synced", [] { gfx::show_target_synced(); }, {0, 16000}},
        {"show_rows_synced", [] { gfx::show_rows_synced(5); }, {0, 400}},
        {"show_rect_synced", [] { gfx::show_rect_synced(130, 131, 25, 68); }, rect_runs},
    };
}

TEST_F(surface_test, synced_shows_poll_twice_before_any_byte_then_copy_in_runs) {
    for (const synced_case& c : cases()) {
        SetUp();
        SCOPED_TRACE(c.name);
        // The screen must still be untouched when each poll returns.
        const segment_bytes before = read_segment(screen_segment);
        int polls_on_untouched_screen = 0;
        test_support::bus_recorder bus([&](const emu::bus_event& e) {
            if (e.what == emu::bus_event::kind::poll && read_segment(screen_segment) == before)
                ++polls_on_untouched_screen;
        });
        c.show();
        // Called during the display, so the retrace bit is already clear at the first poll.
        std::vector<std::string> want = {"poll 3DA 08=00 -> 00", "poll 3DA 08=08 -> 09"};
        for (std::size_t i = 0; i < c.runs.size(); i += 2)
            want.push_back(
                copy_line(screen_segment, test_surface.segment, c.runs[i], c.runs[i + 1]));
        EXPECT_EQ(bus.text(), want);
        EXPECT_EQ(polls_on_untouched_screen, 2);
    }
    // The rectangle's remainders: the 25th byte of every row came across too, and the
    // bytes beside the rectangle did not.
    const segment_bytes screen = read_segment(screen_segment);
    const segment_bytes target = pattern(0), old = pattern(100);
    for (int row = 131; row < 199; ++row) {
        EXPECT_EQ(screen[std::size_t(320 * row + 154)], target[std::size_t(320 * row + 154)]);
        EXPECT_EQ(screen[std::size_t(320 * row + 155)], old[std::size_t(320 * row + 155)]);
        EXPECT_EQ(screen[std::size_t(320 * row + 129)], old[std::size_t(320 * row + 129)]);
    }
}

// With the screen as the target, the synced shows still wait for the next retrace, copy
// the screen onto itself and leave it as it was.
TEST_F(surface_test, synced_shows_with_the_screen_as_target_wait_and_leave_it_unchanged) {
    for (const synced_case& c : cases()) {
        SetUp();
        SCOPED_TRACE(c.name);
        gfx::set_draw_target(gfx::screen);
        test_support::bus_recorder bus;
        c.show();
        std::vector<std::string> want = {"poll 3DA 08=00 -> 00", "poll 3DA 08=08 -> 09"};
        for (std::size_t i = 0; i < c.runs.size(); i += 2)
            want.push_back(copy_line(screen_segment, screen_segment, c.runs[i], c.runs[i + 1]));
        EXPECT_EQ(bus.text(), want);
        EXPECT_EQ(read_segment(screen_segment), pattern(100));
        EXPECT_EQ(pc::in8(0x3DA) & 0x08, 0x08) << "returns inside the retrace it waited for";
    }
}

}  // namespace
}  // namespace gfx_test
