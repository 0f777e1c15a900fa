#include "host/window/pacer.h"

namespace host {

pacer::pacer(clock_hooks hooks, std::chrono::nanoseconds max_lag)
    : hooks_(std::move(hooks)), max_lag_(max_lag) {}

void pacer::anchor(emu::picoseconds at, clock::time_point now) {
    anchored_ = true;
    anchor_ps_ = at;
    anchor_wall_ = now;
    last_ps_ = at;
}

pacer::clock::time_point pacer::due(emu::picoseconds at) const {
    // Nanoseconds are the clock's grain; whole picoseconds below it do not matter.
    return anchor_wall_ + std::chrono::duration_cast<std::chrono::nanoseconds>(at - anchor_ps_);
}

std::chrono::nanoseconds pacer::wait_until(emu::picoseconds at) {
    const clock::time_point now = hooks_.now();
    if (!anchored_) {
        anchor(at, now);
        return {};
    }
    if (at < last_ps_) {
        anchor(at, now);
        ++reanchors_;
        return {};
    }
    last_ps_ = at;
    const clock::time_point target = due(at);
    if (target > now) {
        hooks_.sleep_until(target);
        return {};
    }
    const auto lag = std::chrono::duration_cast<std::chrono::nanoseconds>(now - target);
    if (lag > max_lag_) {
        // Showing the backlog at full speed would look like a fast-forward; start afresh.
        anchor(at, now);
        ++reanchors_;
    }
    return lag;
}

}  // namespace host
