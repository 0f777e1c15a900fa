// Presentation: what the show operations copy to the screen, and when the synced ones do.
#include <algorithm>

#include "platform/emulated/timing.h"
#include "tests/gfx/model.h"

namespace gfx_test {
namespace {

constexpr std::uint16_t screen_segment = 0xA000;

// The screen after copying the target's bytes at the given offsets.
segment_bytes screen_with(const std::function<bool(int)>& copied) {
    segment_bytes expected = pattern(100);
    const segment_bytes target = pattern(0);
    for (int i = 0; i < 64000; ++i)
        if (copied(i)) expected[i] = target[i];
    return expected;
}

TEST_F(surface_test, show_target_and_show_rows_copy_bands_from_the_top) {
    gfx::show_target();
    EXPECT_EQ(read_segment(screen_segment), screen_with([](int) { return true; })) << "show_target";

    const struct {
        std::int16_t rows;
        int copied;
    } cases[] = {
        {0, 0}, {1, 1}, {97, 97}, {200, 200}, {201, 200}, {32767, 200}, {-1, 0}, {-32768, 0},
    };
    for (bool synced : {false, true}) {
        for (const auto& c : cases) {
            write_segment(screen_segment, pattern(100));
            synced ? gfx::show_rows_synced(c.rows) : gfx::show_rows(c.rows);
            EXPECT_EQ(read_segment(screen_segment),
                      screen_with([&](int i) { return i < 320 * c.copied; }))
                << (synced ? "show_rows_synced " : "show_rows ") << c.rows;
        }
    }
}

TEST_F(surface_test, show_rect_copies_exactly_the_part_on_the_surface) {
    const rect cases[] = {
        {0, 0, 320, 97},  {130, 131, 25, 68}, {0, 0, 320, 200}, {299, 190, 21, 10},
        {3, 4, 21, 3},    {5, 5, 0, 4},       {-5, 10, 21, 4},  {310, -3, 21, 6},
        {10, 195, 8, 10}, {320, 0, 5, 5},     {5, 5, 4, -3},    {-32768, -32768, 32767, 32767},
    };
    for (bool synced : {false, true}) {
        for (const rect& r : cases) {
            write_segment(screen_segment, pattern(100));
            synced ? gfx::show_rect_synced(r.x, r.y, r.width, r.height)
                   : gfx::show_rect(r.x, r.y, r.width, r.height);
            EXPECT_EQ(read_segment(screen_segment),
                      screen_with([&](int i) { return inside(r, i % 320, i / 320); }))
                << (synced ? "show_rect_synced " : "show_rect ") << r;
        }
    }
}

TEST_F(surface_test, shows_with_the_screen_as_target_leave_it_unchanged) {
    gfx::set_draw_target(gfx::screen);
    gfx::show_target();
    gfx::show_rows(120);
    gfx::show_rect(17, 3, 171, 50);
    gfx::show_target_synced();
    EXPECT_EQ(read_segment(screen_segment), pattern(100));
}

// Called a microsecond into a vertical retrace, a synced show lets that retrace end and
// copies as the next begins: the frame shown in between still has the old picture.
TEST_F(surface_test, synced_shows_wait_for_the_next_retrace_not_the_current_one) {
    using emu::picoseconds;
    constexpr picoseconds frame_ps = 800LL * 449 * emu::timing::second / 25'175'000;
    const struct {
        const char* name;
        void (*show)();
    } cases[] = {
        {"show_target_synced", [] { gfx::show_target_synced(); }},
        {"show_rows_synced", [] { gfx::show_rows_synced(5); }},
        {"show_rect_synced", [] { gfx::show_rect_synced(0, 0, 320, 97); }},
    };
    for (const auto& c : cases) {
        SetUp();
        struct shown {
            picoseconds start;
            std::uint8_t first_byte;
        };
        std::vector<shown> frames;
        m().set_frame_sink([&](const emu::frame& f) {
            // A frame already being shown when the sink arrives comes without its picture.
            if (!f.memory.empty()) frames.push_back({f.start_ps, f.memory[0]});
        });

        gfx::wait_for_retrace();
        const picoseconds retrace = m().now();
        ASSERT_EQ(pc::in8(0x3DA) & 0x08, 0x08) << "still inside the retrace";
        c.show();
        const picoseconds copied = m().now();
        gfx::wait_for_retrace();
        m().set_frame_sink(nullptr);

        // The copy comes one frame after the retrace it was called in, to the microsecond
        // that the polling reads are spaced by.
        EXPECT_NEAR(double((copied - retrace).count()), double(frame_ps.count()),
                    2.0 * double(emu::timing::port_read.count()))
            << c.name;
        const auto between = std::count_if(frames.begin(), frames.end(), [&](const shown& f) {
            return f.start > retrace && f.start < copied;
        });
        const auto after = std::count_if(frames.begin(), frames.end(),
                                         [&](const shown& f) { return f.start > copied; });
        EXPECT_EQ(between, 1) << c.name;
        EXPECT_EQ(after, 1) << c.name;
        for (const shown& f : frames) {
            if (f.start > retrace && f.start < copied) {
                EXPECT_EQ(f.first_byte, pattern(100)[0]) << c.name << ": copied too early";
            }
            if (f.start > copied) {
                EXPECT_EQ(f.first_byte, pattern(0)[0]) << c.name << ": not copied";
            }
        }
    }
}

}  // namespace
}  // namespace gfx_test
