// The beam as the program and the monitor see it: Input Status #1 over a frame in both
// modes, the dot at which a DAC write shows, and the BIOS's key check.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monitor/raster.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"
#include "tests/support/bus_log.h"

namespace {

using emu::picoseconds;
namespace timing = emu::timing;

emu::machine& m() { return emu::the_machine(); }

// The standard VGA figures, written out here rather than taken from timing.h.
struct mode_case {
    std::uint8_t mode;
    const timing::crt_mode& crt;  // for its dot clock
    int dots_per_line, dots_shown;
};
const mode_case modes[] = {{pc::mode_graphics_320x200, timing::mode_13h, 800, 640},
                           {pc::mode_text_80x25, timing::mode_03h, 900, 720}};

// Polls Input Status #1 until (status & mask) == want; returns the time of the read that
// saw it.
picoseconds poll(std::uint8_t mask, std::uint8_t want) {
    test_support::bus_recorder bus;
    pc::in8_until(0x3DA, mask, want);
    return bus.events.back().at;
}

double dots(picoseconds t, const timing::crt_mode& crt) {
    return double(t.count()) * double(crt.dot_hz) / double(timing::second.count());
}

// Bit 0 goes to 0 for each of the 400 displayed lines and stays 1 through the vertical
// blanking; bit 3 is set for lines 412 and 413. The polls see each edge within a read.
TEST(beam, input_status_1_over_a_frame_in_both_modes) {
    for (const mode_case& c : modes) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        m().reset();
        pc::bios_set_video_mode(c.mode);
        const double line = c.dots_per_line, shown = c.dots_shown;
        const double slack = dots(timing::port_read, c.crt) + 1;

        // Display periods between two retraces, read by read.
        pc::in8_until(0x3DA, 0x08, 0x08);
        pc::in8_until(0x3DA, 0x08, 0x00);
        int periods = 0;
        for (;;) {
            std::uint8_t s;
            do s = pc::in8(0x3DA);
            while ((s & 0x09) == 0x01);
            if (s & 0x08) break;
            ++periods;
            pc::in8_until(0x3DA, 0x01, 0x01);
        }
        EXPECT_EQ(periods, 400);

        // The lengths, from the first displayed line of the next frame on. A poll sees an
        // edge up to a read late; the read's phase against the line drifts from line to
        // line, so the averages over the 400 lines come to within a fraction of a dot.
        pc::in8_until(0x3DA, 0x08, 0x00);
        std::vector<picoseconds> display(400), blank(400);
        for (int l = 0; l < 400; ++l) {
            display[std::size_t(l)] = poll(0x01, 0x00);
            blank[std::size_t(l)] = poll(0x01, 0x01);
        }
        double shown_sum = 0, blank_sum = 0;
        for (std::size_t l = 0; l < 400; ++l) {
            shown_sum += dots(blank[l] - display[l], c.crt);
            if (l > 0) blank_sum += dots(display[l] - blank[l - 1], c.crt);
            EXPECT_NEAR(dots(display[l] - display[0], c.crt), double(l) * line, slack)
                << "line " << l;
        }
        EXPECT_NEAR(shown_sum / 400, shown, 0.5) << "displayed dots of a line";
        EXPECT_NEAR(blank_sum / 399, line - shown, 0.5) << "horizontal blanking";
        const picoseconds first = display[0], last_blank = blank[399];
        const picoseconds retrace = poll(0x08, 0x08);
        EXPECT_NEAR(dots(retrace - first, c.crt), 412 * line, slack) << "retrace begins";
        EXPECT_EQ(pc::in8(0x3DA) & 0x09, 0x09) << "blanking through the retrace";
        const picoseconds retrace_end = poll(0x08, 0x00);
        EXPECT_NEAR(dots(retrace_end - retrace, c.crt), 2 * line, slack) << "two retrace lines";
        const picoseconds next = poll(0x01, 0x00);
        EXPECT_NEAR(dots(next - last_blank, c.crt), 49 * line + line - shown, slack)
            << "vertical blanking";
        EXPECT_NEAR(dots(next - first, c.crt), 449 * line, slack) << "a frame";
    }
}

// A DAC write in the middle of a displayed line shows from the dot the beam was on when
// the write's last component landed, and the monitor draws the colour change there.
TEST(beam, a_dac_write_mid_line_changes_the_colour_at_its_dot) {
    for (const mode_case& c : modes) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        m().reset();
        pc::bios_set_video_mode(c.mode);
        std::vector<emu::frame> frames;
        m().set_frame_sink([&](const emu::frame& f) { frames.push_back(f); });
        pc::in8_until(0x3DA, 0x08, 0x08);
        pc::in8_until(0x3DA, 0x08, 0x00);
        const picoseconds start = poll(0x01, 0x00);
        const int line = 100, x = 301;  // inside the displayed part of line 100
        m().idle_until(start + picoseconds(std::int64_t(double(line * c.dots_per_line + x) *
                                                        double(timing::second.count()) /
                                                        double(c.crt.dot_hz))));
        picoseconds landed{};
        {
            test_support::bus_recorder bus;
            pc::out8(0x3C8, 0);  // entry 0: the background of both modes' empty screens
            for (int i = 0; i < 3; ++i) pc::out8(0x3C9, 63);
            landed = bus.events.back().at;
        }
        pc::delay_ms(20);
        m().set_frame_sink(nullptr);

        const emu::frame* f = nullptr;
        for (const emu::frame& g : frames)
            if (!g.changes.empty()) f = &g;
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->changes.size(), 1u);
        ASSERT_LE(f->start_ps, landed);
        const std::uint32_t dot = f->changes[0].dot;
        // The dot is the one being scanned at the time of the write.
        EXPECT_NEAR(dots(landed - f->start_ps, c.crt), dot + 0.5, 1.0);
        EXPECT_EQ(dot / std::uint32_t(c.dots_per_line), std::uint32_t(line));
        const int at = int(dot % std::uint32_t(c.dots_per_line));
        EXPECT_GT(at, x);
        EXPECT_LT(at, x + 60) << "the write took more than four port accesses";

        monitor::image img;
        ASSERT_TRUE(monitor::rasterize(*f, monitor::font{}, img));
        const auto white = [&](int px, int py) {
            const std::uint8_t* p = &img.rgb[3 * (std::size_t(py) * img.width + std::size_t(px))];
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        };
        // Mode 13h draws each pixel from its first dot (line 2y, dot 2x); text mode one
        // pixel a dot.
        const int row = c.mode == pc::mode_graphics_320x200 ? line / 2 : line;
        const int first_white = c.mode == pc::mode_graphics_320x200 ? (at + 1) / 2 : at;
        EXPECT_FALSE(white(first_white - 1, row)) << "pixel " << first_white - 1;
        EXPECT_TRUE(white(first_white, row)) << "pixel " << first_white;
        EXPECT_FALSE(white(int(img.width) - 1, row - 1)) << "the line before";
        EXPECT_TRUE(white(0, row + 1)) << "the line after";
    }
}

// INT 16h AH = 01h only looks: the keystroke stays in the buffer however often it asks.
TEST(beam, key_available_leaves_the_keystroke_in_the_buffer) {
    m().reset();
    EXPECT_FALSE(pc::key_available());
    m().schedule_key(m().now() + std::chrono::milliseconds(1), {0x39, false}, true);
    m().schedule_key(m().now() + std::chrono::milliseconds(60), {0x39, false}, false);
    pc::delay_ms(100);
    ASSERT_EQ(m().keystrokes_waiting(), 1u);
    test_support::bus_recorder bus;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pc::key_available());
        EXPECT_EQ(m().keystrokes_waiting(), 1u);
    }
    EXPECT_EQ(bus.text(), (std::vector<std::string>(3, "bios 16 0100")));
}

}  // namespace
