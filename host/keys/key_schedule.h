// A key script's presses, handed to the emulated keyboard: each press at its time (or at
// the start of its frame) and its release after the hold. Shared by the native runs and
// the web page.
#pragma once

#include <cstdint>
#include <vector>

#include "host/cli/key_script.h"
#include "platform/emulated/machine.h"

namespace host {

inline void schedule_keys(emu::host_controls& m, const std::vector<key_press>& keys) {
    for (const key_press& k : keys) {
        if (const emu::picoseconds* at = k.when.time()) {
            m.schedule_key(*at, k.key, true);
            m.schedule_key(*at + k.hold_ps, k.key, false);
        } else {
            m.schedule_key_at_frame(std::uint64_t(*k.when.frame()), k.key, k.hold_ps);
        }
    }
}

}  // namespace host
