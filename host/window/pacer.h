// Wall-clock pacing of emulated time.
//
// The emulated PC runs on virtual time; a window wants each of its frames on screen at
// the matching moment of real time. A pacer holds the mapping: the first call anchors
// virtual time `at` to "now", and every later call sleeps until anchor + (at - first at).
// The mapping is absolute, so rounding never accumulates into drift. When the host falls
// too far behind (a stalled process, a suspended laptop) it re-anchors instead of racing
// through the backlog. It sleeps with sleep_until and never polls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "platform/emulated/time.h"

namespace host {

class pacer {
public:
    using clock = std::chrono::steady_clock;

    // Tests replace the clock and the sleep.
    struct clock_hooks {
        std::function<clock::time_point()> now = [] { return clock::now(); };
        std::function<void(clock::time_point)> sleep_until = [](clock::time_point t) {
            std::this_thread::sleep_until(t);
        };
    };

    static constexpr std::chrono::milliseconds default_max_lag{100};

    pacer() = default;
    explicit pacer(clock_hooks hooks, std::chrono::nanoseconds max_lag = default_max_lag);

    // Sleeps until virtual time `at` is due. The first call
    // anchors and returns at once. Returns how late the host was: zero when it slept, the
    // lag when it was behind by at most the allowed lag, and the lag it dropped when it
    // re-anchored. Virtual time that goes backwards re-anchors too.
    std::chrono::nanoseconds wait_until(emu::picoseconds at);

    // The wall-clock instant of virtual time `at` under the current anchor.
    clock::time_point due(emu::picoseconds at) const;

    std::uint64_t reanchors() const { return reanchors_; }

private:
    void anchor(emu::picoseconds at, clock::time_point now);

    clock_hooks hooks_{};
    std::chrono::nanoseconds max_lag_ = default_max_lag;
    bool anchored_ = false;
    emu::picoseconds anchor_ps_{};
    clock::time_point anchor_wall_{};
    emu::picoseconds last_ps_{};
    std::uint64_t reanchors_ = 0;
};

}  // namespace host
