/*
 * Keeps a copy of each frame and appends standard output as the run delivers them through two
 * callbacks, and derives a pixel's colour later from one kept frame.
 */
#include "tests/e2e/run_intro.h"

namespace e2e {

recorded_run run_intro(const std::vector<key_press>& keys, emu::console_target console) {
    recorded_run run;
    const test_support::intro_ending end = test_support::run_intro_with_keys(
        keys, console, [&](const emu::frame& f) { run.frames.push_back(f); },
        [&](std::string_view s) { run.stdout_bytes += s; });
    run.status = end.status;
    run.keystrokes_left = end.keystrokes_left;
    return run;
}

// Pixel (10, 3) starts at dot 6 * dots_per_line + 20; of the matching changes up to there, the
// last listed wins.
void pixel_colour(const emu::frame& f, int x, int y, std::uint8_t rgb[3]) {
    const std::uint8_t index = f.memory[std::size_t(320 * y + x)] & f.pel_mask;
    for (int i = 0; i < 3; ++i) rgb[i] = f.palette[3 * index + i];
    const std::uint32_t dot = std::uint32_t(2 * y) * f.dots_per_line + std::uint32_t(2 * x);
    for (const auto& c : f.changes)
        if (c.dot <= dot && c.index == index)
            for (int i = 0; i < 3; ++i) rgb[i] = c.rgb[i];
}

}  // namespace e2e
