// The two key scripts whose frames the suite pins, and a run of one of them that hands
// each frame to a callback as the monitor receives it (nothing is kept, so a long run
// costs no memory). The intro's state is static: a process runs one script, once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/frame.h"
#include "platform/emulated/machine.h"
#include "tests/support/intro_run.h"

namespace frames {

constexpr emu::picoseconds ms = std::chrono::milliseconds(1);

using test_support::key_press;

// A pinned instant: a display frame (numbered from power-on) and what it shows.
struct instant {
    std::uint64_t frame;
    const char* what;
};

struct script {
    const char* name;
    std::vector<key_press> keys;
    std::vector<instant> instants;
};

// "early": a key during the fade-in, Esc a little later. "late": a key after several
// bounce cycles, Esc some seconds into the copper bar.
const std::vector<script>& scripts();
const script* find_script(std::string_view name);

// Runs the intro once with the script's keys; `on_frame` sees every frame. Returns the
// program's exit status.
int run_script(const script& s, const std::function<void(const emu::frame&)>& on_frame);

// FNV-1a over everything the monitor is sent: mode, PEL mask, video memory, the DAC at
// the first dot, every timed DAC change, and the text-mode state. Not the frame's time.
std::uint64_t hash_frame(const emu::frame& f);
std::string hex(std::uint64_t h);

}  // namespace frames
