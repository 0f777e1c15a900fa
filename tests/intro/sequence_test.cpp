// The graphics phase as the bus sees it, step by step: the mode, the blank palette, the
// two clears, the first frame shown whole after a retrace, the 32 loads of the fade, then
// for every iteration the key test, the two regions (each after its own retrace, with
// exactly their bytes), the clear and the opaque ball reflection, and at the end the key
// test that ends the loop, the flash and the text mode. What the bus does not show
// (stars, transparent blits, byte remainders) the frame tests pin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "intro/assets.h"
#include "intro/intro.h"
#include "platform/emulated/machine.h"
#include "tests/support/bounce_cycle.h"
#include "tests/support/bus_log.h"

namespace {

using kind = emu::bus_event::kind;

std::string surface(std::uint16_t segment) {
    if (segment == gfx::screen.segment) return "screen";
    if (segment == gfx::offscreen_buffer.segment) return "buffer";
    if (segment == intro::asset_block.segment) return "assets";
    char s[8];
    std::snprintf(s, sizeof s, "%04X", segment);
    return s;
}

std::string at(std::uint16_t segment, std::uint16_t offset) {
    return surface(segment) + "+" + std::to_string(offset);
}

// The events up to the switch to text mode, as steps: "retrace" for a byte-wide wait for
// the next retrace, "load F N" for a BIOS block load of N entries from F, "key?" for the
// keyboard check, "fill ..." and "copy ..." for double-word moves (consecutive rows of one
// rectangle as one step), "flash N" for N entries rewritten through the ports.
std::vector<std::string> steps(const std::vector<emu::bus_event>& ev) {
    std::vector<std::string> out;
    std::size_t flash = 0;
    const auto end_flash = [&] {
        if (flash) out.push_back("flash " + std::to_string(flash)), flash = 0;
    };
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const emu::bus_event& e = ev[i];
        if (e.what != kind::in && e.what != kind::out) end_flash();
        switch (e.what) {
            case kind::bios:
                if (e.port == 0x16) {
                    out.push_back("key?");
                } else if (e.value == 0x1012) {
                    // The BIOS's own writes: the first index, then three components an entry.
                    std::size_t n = 0, first = 0;
                    if (i + 1 < ev.size() && ev[i + 1].what == kind::out && ev[i + 1].port == 0x3C8)
                        first = ev[++i].value;
                    while (i + 1 < ev.size() && ev[i + 1].what == kind::out &&
                           ev[i + 1].port == 0x3C9)
                        ++i, ++n;
                    out.push_back("load " + std::to_string(first) + " " + std::to_string(n / 3));
                } else {
                    char s[16];
                    std::snprintf(s, sizeof s, "mode %02X", e.value);
                    out.push_back(s);
                    if (e.value == pc::mode_text_80x25) return out;
                }
                break;
            case kind::poll:
                if (e.mask == 0x08 && e.want == 0x00 && i + 1 < ev.size() &&
                    ev[i + 1].what == kind::poll && ev[i + 1].mask == 0x08 &&
                    ev[i + 1].want == 0x08 && e.value < 0x100 && ev[i + 1].value < 0x100) {
                    out.push_back("retrace");
                    ++i;
                } else {
                    out.push_back(test_support::describe(e));
                }
                break;
            case kind::fill32:
                out.push_back("fill " + at(e.dst_segment, e.dst_offset) + " x" +
                              std::to_string(e.dwords));
                break;
            case kind::copy32: {
                // Rows of one rectangle: the same length, each row a fixed step further on.
                std::size_t rows = 1;
                while (i + rows < ev.size()) {
                    const emu::bus_event& r = ev[i + rows];
                    if (r.what != kind::copy32 || r.dwords != e.dwords ||
                        r.dst_offset != std::uint16_t(e.dst_offset + 320 * rows) ||
                        r.src_segment != e.src_segment || r.dst_segment != e.dst_segment)
                        break;
                    ++rows;
                }
                out.push_back("copy " + at(e.dst_segment, e.dst_offset) + " <- " +
                              at(e.src_segment, e.src_offset) + ": " + std::to_string(rows) +
                              " rows of " + std::to_string(e.dwords));
                i += rows - 1;
                break;
            }
            case kind::out:
                if (e.port == 0x3C8) ++flash;
                break;
            case kind::in:
                break;
        }
    }
    end_flash();
    return out;
}

using test_support::ball_y_after;

TEST(sequence, graphics_phase_makes_its_steps_in_order_on_the_bus) {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::redirected);
    // A key after the first bounce cycle; Esc still held when the first copper frame ends.
    constexpr emu::picoseconds ms = std::chrono::milliseconds(1);
    m.schedule_key(2500 * ms, {0x01, false}, true);
    m.schedule_key(4500 * ms, {0x01, false}, false);
    test_support::bus_recorder bus;
    EXPECT_EQ(intro::main(), 0);
    const std::vector<std::string> seen = steps(bus.events);

    std::vector<std::string> want = {
        "mode 13",
        "retrace",
        "load 0 256",            // every entry black
        "fill screen+0 x16000",  // the screen cleared to 0
        "fill buffer+0 x16000",  // and the buffer
        "retrace",               // the first frame, whole
        "copy screen+0 <- buffer+0: 1 rows of 16000",
    };
    for (int level = 0; level < 32; ++level) want.insert(want.end(), {"retrace", "load 0 256"});
    const std::string ball_reflection =
        at(intro::asset_block.segment, intro::ball_reflection_image_offset);
    std::size_t iterations = 0;
    for (const std::string& s : seen) iterations += s == "key?";
    ASSERT_GT(iterations, 60u) << "the loop runs past a whole bounce cycle";
    --iterations;  // the last test sees the key
    for (std::size_t k = 1; k <= iterations; ++k) {
        const int y = 180 - ball_y_after(k);
        want.insert(want.end(),
                    {"key?", "retrace", "copy screen+0 <- buffer+0: 97 rows of 80", "retrace",
                     "copy screen+42050 <- buffer+42050: 68 rows of 6", "fill buffer+0 x16000",
                     "copy buffer+" + std::to_string(320 * y + 132) + " <- " + ball_reflection +
                         ": 18 rows of 6"});
    }
    want.insert(want.end(), {"key?", "flash 7650", "mode 03"});
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(seen[i], want[i]) << "step " << i;
}

}  // namespace
