// One frame of the copper bar as the bus sees it: which status bits it waits on and in
// what order, the colour writes of its 127 lines and the black after them, all with
// interrupts off; then the keyboard port read between frames, with interrupts on.
#include "intro/copper_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/emulated/machine.h"
#include "tests/support/bus_log.h"

namespace {

// Each event as text, marked "(cli)" when it happened with interrupts disabled.
struct traced_bus {
    std::vector<std::string> events;
    test_support::bus_recorder bus{[this](const emu::bus_event& e) {
        events.push_back(test_support::describe(e) +
                         (emu::the_machine().interrupts_enabled() ? "" : " (cli)"));
    }};
};

// What one frame must do when the table gives it T: 16-bit polls (the high byte of each
// value read is the empty port 3DBh, FFh), every access with interrupts disabled.
std::vector<std::string> expected_frame(unsigned t) {
    std::vector<std::string> e;
    const auto poll = [&](const char* bits, unsigned value) {
        char s[40];
        std::snprintf(s, sizeof s, "poll 3DA %s -> %04X (cli)", bits, value);
        e.push_back(s);
    };
    const auto write = [&](unsigned port, unsigned v) {
        char s[40];
        std::snprintf(s, sizeof s, "out %03X %02X (cli)", port, v);
        e.push_back(s);
    };
    poll("08=08", 0xFF09);  // a retrace begins (blanking too)
    poll("08=00", 0xFF01);  // and ends, in the blanking before line 0
    for (unsigned n = 0; n <= t; ++n) {
        poll("01=00", 0xFF00);  // a line is displayed
        poll("01=01", 0xFF01);  // and its blanking begins
    }
    const auto line = [&](unsigned level) {
        poll("01=01", 0xFF01);  // blanking: only the four writes fall in it
        write(0x3C8, 0);
        write(0x3C9, level);
        write(0x3C9, 0);
        write(0x3C9, level);
        poll("01=00", 0xFF00);  // the next line is displayed
    };
    for (unsigned level = 0; level <= 63; ++level) line(level);
    for (unsigned level = 63; level >= 1; --level) line(level);
    // Entry 0 black again at once after the last line, with no wait before it.
    write(0x3C8, 0);
    for (int k = 0; k < 3; ++k) write(0x3C9, 0);
    return e;
}

TEST(copper_frame, waits_counts_and_writes_with_interrupts_off_then_advances_the_phase) {
    intro::fill_bar_table();
    // (phase before, T it must use): the centre, the bottom, the top, and the last phase
    // before the counter wraps, which uses entry 127.
    const struct {
        std::uint16_t phase;
        unsigned t;
        std::uint16_t after;
    } cases[] = {{0, 125, 1}, {32, 250, 33}, {96, 0, 97}, {65535, 118, 0}, {128 + 8, 172, 137}};
    for (const auto& c : cases) {
        emu::machine& m = emu::the_machine();
        m.reset();  // mode 03h, interrupts enabled
        intro::bar_phase = c.phase;
        std::vector<std::string> seen;
        {
            traced_bus bus;
            intro::copper_frame();
            seen = bus.events;
        }
        const std::vector<std::string> want = expected_frame(c.t);
        EXPECT_EQ(seen, want) << "phase " << c.phase;
        EXPECT_EQ(intro::bar_phase, c.after) << "phase " << c.phase;
        EXPECT_TRUE(m.interrupts_enabled()) << "phase " << c.phase;
        std::uint8_t entry0[3];
        m.dac_entry(0, entry0);
        EXPECT_EQ(entry0[0] + entry0[1] + entry0[2], 0) << "phase " << c.phase;
    }
}

TEST(run_copper_bar, reads_the_keyboard_port_once_after_each_frame_with_interrupts_on) {
    emu::machine& m = emu::the_machine();
    m.reset();
    intro::bar_phase = 0;
    // The first frame waits for the retrace at 13 ms and draws its bar in the frame after;
    // Esc goes down at 35 ms, while the second frame draws, and stays down past its end.
    constexpr emu::picoseconds ms = std::chrono::milliseconds(1);
    m.schedule_key(35 * ms, {0x01, false}, true);
    m.schedule_key(135 * ms, {0x01, false}, false);
    std::vector<std::string> events;
    {
        traced_bus bus;
        EXPECT_EQ(intro::run_copper_bar(), 0);
        events = bus.events;
    }
    // Each frame ends with the black write to entry 0; the port is read right after it,
    // with interrupts on, and only there.
    const std::string frame_end = "out 3C9 00 (cli)";
    std::vector<std::string> reads;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].rfind("in 060", 0) == 0) {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(events[i - 1], frame_end) << "event " << i;
            reads.push_back(events[i]);
        }
    EXPECT_EQ(intro::bar_phase, 2u);
    ASSERT_EQ(reads.size(), 2u);
    for (std::size_t i = 0; i + 1 < reads.size(); ++i) EXPECT_NE(reads[i], "in 060 01");
    EXPECT_EQ(reads.back(), "in 060 01");
    EXPECT_EQ(events.back(), "in 060 01");  // nothing after the read that saw Esc
    EXPECT_EQ(m.keystrokes_waiting(), 1u);  // the Esc that ended it is still in the buffer
}

}  // namespace
