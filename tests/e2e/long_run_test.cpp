// A long run: 70,000 frames of the text phase before Esc, past the wrap of the bar's
// frame counter. Frames 65,536 apart show the same picture, line for line, since 65,536
// is a multiple of the bar's 128-frame cycle and of the cursor's 32-frame blink. (Where
// inside a line a colour write lands moves by a few dots from frame to frame, with the
// phase of the program's polls against the beam, as it does on the hardware; what each
// line shows at its start and its end does not.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "intro/intro.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"

namespace {

constexpr emu::picoseconds s = emu::timing::second;

// FNV-1a over what the monitor showed: text memory, the cursor, and the colour of DAC
// entry 0 (the page's background) at the first and the last shown dot of every line.
std::uint64_t hash_frame(const emu::frame& f) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const std::uint8_t*>(p)[i]) * 1099511628211ull;
    };
    mix(f.memory.data(), f.memory.size());
    mix(&f.text.cursor_on, 1);
    std::uint8_t background[3] = {f.palette[0], f.palette[1], f.palette[2]};
    std::size_t next = 0;
    for (std::uint32_t line = 0; line < 400; ++line)
        for (std::uint32_t dot : {line * 900, line * 900 + 719}) {
            for (; next < f.changes.size() && f.changes[next].dot <= dot; ++next)
                if (f.changes[next].index == 0)
                    for (int i = 0; i < 3; ++i) background[i] = f.changes[next].rgb[i];
            mix(background, 3);
        }
    return h;
}

TEST(long_run, frames_65536_apart_are_identical_past_the_counter_wrap) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::screen);
    std::vector<std::uint64_t> copper;  // one hash per frame of the bar
    copper.reserve(71000);
    m.set_frame_sink([&](const emu::frame& f) {
        if (f.mode == pc::mode_text_80x25 && f.changes.size() == 128)
            copper.push_back(hash_frame(f));
    });
    m.schedule_key(1 * s, {0x39, false}, true);
    m.schedule_key(1 * s + s / 10, {0x39, false}, false);
    // 70,000 bar frames after the page comes up, at about 70.09 frames a second.
    const emu::picoseconds esc_at = 2 * s + 70'000 * s / 70;
    m.schedule_key(esc_at, {0x01, false}, true);
    m.schedule_key(esc_at + s / 10, {0x01, false}, false);
    EXPECT_EQ(intro::main(), 0);
    m.set_frame_sink(nullptr);

    ASSERT_GT(copper.size(), 70'000u);
    for (std::size_t i = 0; i + 65'536 < copper.size(); ++i)
        ASSERT_EQ(copper[i], copper[i + 65'536]) << "frame " << i;
    EXPECT_NE(copper[0], copper[1]);  // the bar does move
}

}  // namespace
