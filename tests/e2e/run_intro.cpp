/*
 * Runs the intro on the shared emulated machine, with sinks and key events all set before the
 * program starts, and works out pixel colours from the frames it kept.
 */
#include "tests/e2e/run_intro.h"

#include "intro/intro.h"

namespace e2e {

recorded_run run_intro(const std::vector<key_press>& keys, emu::console_target console) {
    recorded_run run;
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(console);
    m.set_stdout_sink([&](std::string_view s) { run.stdout_bytes += s; });
    m.set_frame_sink([&](const emu::frame& f) { run.frames.push_back(f); });
    for (const auto& k : keys) {
        m.schedule_key(k.at, k.key, true);
        m.schedule_key(k.at + k.hold, k.key, false);
    }
    run.status = intro::main();
    run.keystrokes_left = m.keystrokes_waiting();
    m.idle_until(m.now() + 30 * ms);  // let the monitor show what is left
    // The sink refers to the local run, so it must go before run does.
    m.set_frame_sink(nullptr);
    return run;
}

void pixel_colour(const emu::frame& f, int x, int y, std::uint8_t rgb[3]) {
    const std::uint8_t index = f.memory[std::size_t(320 * y + x)] & f.pel_mask;
    for (int i = 0; i < 3; ++i) rgb[i] = f.palette[3 * index + i];
    // A pixel covers two dots and two lines: at 900 dots a line, (10, 5) starts at dot 9020.
    // Palette changes up to that dot apply in order, the last one winning.
    const std::uint32_t dot = std::uint32_t(2 * y) * f.dots_per_line + std::uint32_t(2 * x);
    for (const auto& c : f.changes)
        if (c.dot <= dot && c.index == index)
            for (int i = 0; i < 3; ++i) rgb[i] = c.rgb[i];
}

}  // namespace e2e
