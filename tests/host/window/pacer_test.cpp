// The pacer against a clock that only moves when the test or a sleep moves it.
#include "host/window/pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/emulated/timing.h"

namespace {

using namespace std::chrono_literals;
using clock_type = host::pacer::clock;
using emu::picoseconds;
namespace timing = emu::timing;

// One VGA frame: 800 x 449 dots at 25.175 MHz.
constexpr picoseconds frame_ps = 800 * 449 * timing::second / 25'175'000;

struct fake_clock {
    clock_type::time_point now = clock_type::time_point(1h);
    std::vector<clock_type::time_point> sleeps;

    host::pacer make(std::chrono::nanoseconds max_lag = host::pacer::default_max_lag) {
        host::pacer::clock_hooks hooks;
        hooks.now = [this] { return now; };
        hooks.sleep_until = [this](clock_type::time_point t) {
            sleeps.push_back(t);
            if (t > now) now = t;
        };
        return host::pacer(hooks, max_lag);
    }
};

TEST(pacer, sleeps_to_each_frames_instant_without_drift) {
    fake_clock c;
    host::pacer p = c.make();
    const picoseconds first = std::chrono::milliseconds(123);  // any virtual time can come first
    const clock_type::time_point start = c.now;
    EXPECT_EQ(p.wait_until(first), 0ns);
    EXPECT_TRUE(c.sleeps.empty()) << "the first frame only anchors";

    // A few milliseconds of host work between frames never pile up into drift.
    constexpr int frames = 70 * 600;  // ten minutes
    for (int i = 1; i <= frames; ++i) {
        c.now += 3ms;
        EXPECT_EQ(p.wait_until(first + i * frame_ps), 0ns);
    }
    ASSERT_EQ(c.sleeps.size(), std::size_t(frames));
    const auto exact = std::chrono::duration_cast<std::chrono::nanoseconds>(frames * frame_ps);
    EXPECT_LE(std::chrono::abs(c.sleeps.back() - (start + exact)), 1ns);
    EXPECT_EQ(p.reanchors(), 0u);
}

TEST(pacer, a_short_stall_is_caught_up_and_a_long_one_reanchors) {
    const auto frame = std::chrono::duration_cast<std::chrono::nanoseconds>(frame_ps);
    struct case_ {
        std::chrono::nanoseconds lag;
        bool reanchors;
    };
    for (const case_ cs :
         {case_{50ms, false}, case_{100ms, false}, case_{100ms + 1ns, true}, case_{5s, true}}) {
        fake_clock c;
        host::pacer p = c.make();
        p.wait_until(picoseconds(0));
        const clock_type::time_point start = c.now;
        c.now += frame + cs.lag;  // the host stalls past the next frame's instant
        EXPECT_EQ(p.wait_until(frame_ps), cs.lag);
        EXPECT_EQ(p.reanchors(), cs.reanchors ? 1u : 0u) << cs.lag.count();
        EXPECT_TRUE(c.sleeps.empty()) << "a late frame is not waited for";

        // The frame after: still on the old schedule after a short stall (so already due),
        // a frame after the stall's end after a long one.
        p.wait_until(2 * frame_ps);
        if (cs.reanchors) {
            ASSERT_EQ(c.sleeps.size(), 1u) << cs.lag.count();
            EXPECT_EQ(c.sleeps[0], start + 2 * frame + cs.lag);
        } else {
            EXPECT_TRUE(c.sleeps.empty()) << cs.lag.count();
            EXPECT_EQ(p.due(2 * frame_ps), start + 2 * frame);
        }
    }
}

TEST(pacer, time_going_back_anchors_afresh) {
    fake_clock c;
    host::pacer p = c.make();
    p.wait_until(10 * frame_ps);
    p.wait_until(11 * frame_ps);
    ASSERT_EQ(c.sleeps.size(), 1u);

    // A new machine, a new clock: virtual time starts over.
    EXPECT_EQ(p.wait_until(picoseconds(0)), 0ns);
    EXPECT_EQ(p.reanchors(), 1u);
    EXPECT_EQ(c.sleeps.size(), 1u);
    const clock_type::time_point anchor = c.now;
    p.wait_until(frame_ps);
    EXPECT_EQ(c.sleeps.back(),
              anchor + std::chrono::duration_cast<std::chrono::nanoseconds>(frame_ps));
}

TEST(pacer, the_real_clock_sleeps_rather_than_returning_early) {
    host::pacer p;
    p.wait_until(picoseconds(0));
    const auto before = clock_type::now();
    p.wait_until(std::chrono::milliseconds(20));
    EXPECT_GE(clock_type::now() - before, 19ms);
}

}  // namespace
