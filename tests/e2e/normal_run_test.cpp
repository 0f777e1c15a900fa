// A whole run as a viewer sees it: a key after a few seconds of bouncing, Esc later.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "intro/assets.h"
#include "platform/pc.h"
#include "tests/e2e/run_intro.h"
#include "tests/support/bounce_cycle.h"

namespace {

using e2e::ms;

const e2e::recorded_run& run() {
    // A tap of Esc during the flash reaches the port while interrupts are on, so the
    // port holds its release code 81h by the time the bar starts: it must not count.
    static const e2e::recorded_run r = e2e::run_intro({{e2e::space, 3200 * ms, 100 * ms},
                                                       {e2e::esc, 3400 * ms, 50 * ms},
                                                       {e2e::esc, 7000 * ms, 100 * ms}},
                                                      emu::console_target::screen);
    return r;
}

bool is_graphics(const emu::frame& f) { return f.mode == pc::mode_graphics_320x200; }

std::vector<const emu::frame*> graphics_frames() {
    std::vector<const emu::frame*> out;
    for (const auto& f : run().frames)
        if (is_graphics(f)) out.push_back(&f);
    return out;
}

// The first mode 13h frame with the scene in it.
std::size_t first_scene_frame(const std::vector<const emu::frame*>& g) {
    for (std::size_t i = 0; i < g.size(); ++i)
        if (std::any_of(g[i]->memory.begin(), g[i]->memory.end(),
                        [](std::uint8_t b) { return b >= 225; }))
            return i;
    return g.size();
}

std::array<std::uint8_t, 768> asset_colours() {
    std::array<std::uint8_t, 768> p{};
    for (int i = 0; i < 768; ++i)
        p[i] = pc::far_read8(pc::far_add(intro::asset_palette(), std::uint16_t(i)));
    return p;
}

std::array<std::uint8_t, 768> scaled(const std::array<std::uint8_t, 768>& p, int level) {
    std::array<std::uint8_t, 768> out{};
    for (int i = 0; i < 768; ++i) out[i] = std::uint8_t(level * p[i] / 32);
    return out;
}

// Top edge of the ball on a frame: the first row with a ball colour in its columns, less
// the one blank row at the top of the ball image.
int ball_row(const emu::frame& f) {
    for (int y = 0; y < 97; ++y)
        for (int x = 138; x <= 158; ++x) {
            const std::uint8_t c = f.memory[std::size_t(320 * y + x)];
            if (c >= 32 && c <= 54) return y - 1;
        }
    return -1;
}

TEST(normal_run, exits_with_status_zero_and_leaves_the_keys_in_the_buffer) {
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(run().keystrokes_left, 3u);  // Space, the tapped Esc and the last Esc
}

TEST(normal_run, first_frame_is_shown_black_then_fades_in_to_31_32) {
    const auto g = graphics_frames();
    const std::size_t f0 = first_scene_frame(g);
    ASSERT_LT(f0 + 33, g.size());
    const std::array<std::uint8_t, 768> black{};
    EXPECT_EQ(g[f0]->palette, black);      // shown whole while every entry is black
    EXPECT_EQ(g[f0 + 1]->palette, black);  // level 0
    const auto target = asset_colours();
    for (int level = 1; level <= 31; ++level)
        EXPECT_EQ(g[f0 + 1 + level]->palette, scaled(target, level)) << "level " << level;
    EXPECT_EQ(g[f0 + 33]->palette, scaled(target, 31));  // the fade never reaches the target
}

TEST(normal_run, ball_follows_its_59_call_cycle_one_step_per_two_refreshes) {
    const std::vector<int>& cycle = test_support::bounce_cycle();
    ASSERT_EQ(cycle.size(), 59u);

    const auto g = graphics_frames();
    const std::size_t loop_start = first_scene_frame(g) + 34;  // after the fade
    std::vector<int> shown;
    std::vector<int> held;
    for (std::size_t i = loop_start; i < g.size(); ++i) {
        const int y = ball_row(*g[i]);
        if (shown.empty() || shown.back() != y)
            shown.push_back(y), held.push_back(1);
        else
            ++held.back();
    }
    // The first iteration shows the first frame again; then the cycle, call by call.
    ASSERT_GT(shown.size(), 70u);
    EXPECT_EQ(shown[0], 48);
    for (std::size_t k = 1; k + 1 < shown.size(); ++k) {
        EXPECT_EQ(shown[k], cycle[(k - 1) % 59]) << "presentation " << k;
        EXPECT_EQ(held[k], 2) << "presentation " << k;
    }
}

TEST(normal_run, rows_97_to_130_never_change_and_row_131_clears_under_the_reflection) {
    const auto g = graphics_frames();
    const std::size_t f0 = first_scene_frame(g);
    const auto rows = [](const emu::frame& f, int from, int to) {
        return std::vector<std::uint8_t>(f.memory.begin() + 320 * from,
                                         f.memory.begin() + 320 * (to + 1));
    };
    const auto still = rows(*g[f0], 97, 130);
    for (std::size_t i = f0; i < g.size(); ++i)
        ASSERT_EQ(rows(*g[i], 97, 130), still) << "frame " << i;

    // Row 131 inside the reflection region keeps the first frame's logo reflection until
    // the second presentation of the region, and is background from then on.
    const auto row131 = [](const emu::frame& f) {
        return std::vector<std::uint8_t>(f.memory.begin() + 320 * 131 + 130,
                                         f.memory.begin() + 320 * 131 + 155);
    };
    const std::vector<std::uint8_t> background(25, 0);
    // The first frame's logo reflection covers the region's top row from column 133 to
    // the region's right edge, and nothing of it lies in columns 130 to 132.
    for (int x = 130; x <= 154; ++x)
        EXPECT_EQ(row131(*g[f0])[std::size_t(x - 130)] != 0, x >= 133) << "column " << x;
    // The fade's last load starts frame f0 + 32; the loop then presents the sky at the
    // next retrace and the region at the one after (frame f0 + 34), both still from the
    // first frame's buffer. The region's second presentation starts frame f0 + 36.
    for (std::size_t i = f0; i <= f0 + 35; ++i)
        ASSERT_EQ(row131(*g[i]), row131(*g[f0])) << "frame " << i;
    for (std::size_t i = f0 + 36; i < g.size(); ++i)
        ASSERT_EQ(row131(*g[i]), background) << "frame " << i;
}

TEST(normal_run, flash_leaves_entries_0_to_254_white) {
    const auto g = graphics_frames();
    const emu::frame& last = *g.back();
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(last.palette[3 * i + c], 63) << "entry " << i;
    const auto target = scaled(asset_colours(), 31);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(last.palette[765 + c], target[765 + c]);
}

std::vector<const emu::frame*> copper_frames() {
    std::vector<const emu::frame*> out;
    for (const auto& f : run().frames)
        if (f.mode == pc::mode_text_80x25 && f.changes.size() == 128) out.push_back(&f);
    return out;
}

TEST(normal_run, page_stays_with_the_cursor_on_row_20) {
    const emu::frame& last = run().frames.back();
    ASSERT_EQ(last.mode, pc::mode_text_80x25);
    EXPECT_EQ(last.text.cursor_row, 20);
    EXPECT_EQ(last.text.cursor_col, 0);
    const auto row = [&](int r) {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char(last.memory[std::size_t(2 * (80 * r + c))]);
        return s;
    };
    EXPECT_EQ(row(4), row(18));  // both rules
    for (int r : {0, 1, 2, 3, 20, 21, 22, 23, 24})
        EXPECT_EQ(row(r), std::string(80, ' ')) << "row " << r;
    for (int r = 4; r <= 19; ++r) EXPECT_NE(row(r), std::string(80, ' ')) << "row " << r;
    EXPECT_TRUE(last.changes.empty());  // entry 0 is black again after the bar
}

TEST(normal_run, copper_bar_starts_after_t_plus_one_lines_and_sweeps_over_128_frames) {
    const auto cf = copper_frames();
    ASSERT_GE(cf.size(), 130u);  // the tapped Esc was not seen: the bar ran on
    for (std::size_t i = 1; i < cf.size(); ++i)
        ASSERT_EQ(cf[i]->number, cf[i - 1]->number + 1) << "the bar shows in every frame";
    std::vector<int> t;
    for (const emu::frame* f : cf) {
        const auto& c = f->changes;
        const int first_line = int(c[0].dot / 900);
        t.push_back(first_line);
        ASSERT_GE(c[0].dot % 900, 720u) << "level 0 is written in the blanking after line T";
        // Full magenta on the two middle lines T + 64 and T + 65.
        EXPECT_EQ(c[63].dot / 900, unsigned(first_line + 63));
        EXPECT_EQ(c[64].dot / 900, unsigned(first_line + 64));
        for (int i : {63, 64}) {
            EXPECT_EQ(c[i].rgb[0], 63);
            EXPECT_EQ(c[i].rgb[1], 0);
            EXPECT_EQ(c[i].rgb[2], 63);
        }
        // Black again just after line T + 127 has begun.
        EXPECT_EQ(c[127].dot / 900, unsigned(first_line + 127));
        EXPECT_LT(c[127].dot % 900, 200u);
        EXPECT_EQ(c[127].rgb[0] + c[127].rgb[1] + c[127].rgb[2], 0);
    }
    const std::pair<int, int> telling[] = {{0, 125},  {8, 172},  {16, 213}, {24, 240}, {30, 249},
                                           {31, 249}, {32, 250}, {33, 249}, {34, 249}, {48, 213},
                                           {64, 125}, {80, 36},  {93, 1},   {94, 0},   {98, 0},
                                           {99, 1},   {112, 36}, {127, 118}};
    for (auto [frame, value] : telling)
        EXPECT_EQ(t[std::size_t(frame)], value) << "frame " << frame;
    EXPECT_EQ(std::accumulate(t.begin(), t.begin() + 128, 0), 15938);
    EXPECT_EQ(t[128], t[0]);  // the cycle repeats
}

}  // namespace
