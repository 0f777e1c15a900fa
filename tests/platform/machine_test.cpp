// The emulated PC's clock, beam, DAC, BIOS and frames, as a program sees them.
#include "platform/emulated/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/emulated/timing.h"
#include "platform/pc.h"

// Times and counts of frames are different types, as code of the emulated PC sees them
// (so in its namespace): a frame number is not added to a time, compared with one or
// stored as one, except through a frame period.
namespace emu::type_checks {
template <class A, class B>
concept addable = requires(A a, B b) {
    a + b;
};
template <class A, class B>
concept comparable = requires(A a, B b) {
    a < b;
};
using frame_count = decltype(frame::number);
static_assert(std::is_integral_v<frame_count>);
static_assert(!addable<picoseconds, frame_count> && !addable<frame_count, picoseconds>);
static_assert(!comparable<picoseconds, frame_count> &&
              !std::is_convertible_v<frame_count, picoseconds>);
static_assert(!std::is_convertible_v<decltype(the_machine().frames_completed()), picoseconds>);
static_assert(
    std::is_same_v<decltype(std::int64_t{} * timing::mode_13h.frame_period()), picoseconds>);
static_assert(addable<picoseconds, std::chrono::milliseconds>);  // lengths of time in any unit
}  // namespace emu::type_checks

namespace {

using emu::picoseconds;
namespace timing = emu::timing;

constexpr std::uint16_t status_port = 0x3DA;
constexpr picoseconds us = std::chrono::microseconds(1), ms = std::chrono::milliseconds(1);

class machine_test : public ::testing::Test {
protected:
    void SetUp() override { m().reset(); }
    static emu::machine& m() { return emu::the_machine(); }

    // Time of (line, x) in the current frame of the current mode, counted from a frame start
    // found by waiting for the retrace to end and display to begin.
    static picoseconds frame_start() {
        pc::in8_until(status_port, 0x08, 0x08);
        pc::in8_until(status_port, 0x08, 0x00);
        pc::in8_until(status_port, 0x01, 0x00);
        return m().now() - timing::port_read;
    }
};

TEST_F(machine_test, frame_rate_and_line_period_follow_the_vga_clocks) {
    for (auto [mode, hz] :
         {std::pair{pc::mode_graphics_320x200, 70.0863}, std::pair{pc::mode_text_80x25, 70.0866}}) {
        m().reset();
        pc::bios_set_video_mode(std::uint8_t(mode));
        const picoseconds a = frame_start();
        const picoseconds b = frame_start();
        EXPECT_NEAR(1e12 / double((b - a).count()), hz, 0.001) << "mode " << mode;
    }
}

TEST_F(machine_test, input_status_bits_follow_the_beam) {
    pc::bios_set_video_mode(pc::mode_text_80x25);
    const picoseconds start = frame_start();
    const double dot_ps = 1e12 / 28'322'000.0;
    struct beam_case {
        int line, x;
        std::uint8_t status;
    };
    // frame_start() is known to within one read (about 28 dots), so every case keeps that
    // far from the next edge.
    const beam_case cases[] = {
        {0, 1, 0x00},     {0, 680, 0x00},   {0, 722, 0x01},   {0, 860, 0x01},   {1, 1, 0x00},
        {399, 680, 0x00}, {399, 722, 0x01}, {400, 1, 0x01},   {411, 860, 0x01}, {412, 1, 0x09},
        {413, 860, 0x09}, {414, 1, 0x01},   {448, 860, 0x01},
    };
    for (const auto& c : cases) {
        // Step the clock with delays of whole microseconds, then the sub-microsecond rest
        // is covered by reading at the right moment: compare against a fresh machine.
        m().reset();
        pc::bios_set_video_mode(pc::mode_text_80x25);
        const picoseconds s = frame_start();
        ASSERT_EQ(s, start);
        const picoseconds target =
            s + picoseconds(std::int64_t((c.line * 900 + c.x + 0.5) * dot_ps));
        m().idle_until(target);
        EXPECT_EQ(pc::in8(status_port) & 0x09, c.status) << "line " << c.line << " x " << c.x;
    }
}

// The jumping poll must land on exactly the read that a loop of single reads would, from
// anywhere in the frame, for every bit and both read widths.
TEST_F(machine_test, polls_match_read_by_read_loops) {
    const auto fresh = [](std::uint8_t mode, picoseconds skip) {
        m().reset();
        pc::bios_set_video_mode(mode);
        m().idle_until(m().now() + skip);
    };
    for (std::uint8_t mode : {pc::mode_graphics_320x200, pc::mode_text_80x25})
        for (picoseconds skip{}; skip < 14'300 * us; skip += 239 * us + picoseconds(1'234))
            for (auto [mask, want] :
                 {std::pair{0x08, 0x08}, {0x08, 0x00}, {0x01, 0x00}, {0x01, 0x01}}) {
                fresh(mode, skip);
                std::uint8_t slow;
                do slow = pc::in8(status_port);
                while ((slow & mask) != want);
                const picoseconds slow_end = m().now();
                fresh(mode, skip);
                EXPECT_EQ(pc::in8_until(status_port, std::uint8_t(mask), std::uint8_t(want)), slow);
                ASSERT_EQ(m().now(), slow_end)
                    << "mode " << int(mode) << " mask " << mask << " skip " << skip;

                fresh(mode, skip);
                std::uint16_t slow16;
                do slow16 = pc::in16(status_port);
                while ((slow16 & mask) != want);
                const picoseconds slow16_end = m().now();
                fresh(mode, skip);
                EXPECT_EQ(pc::in16_until(status_port, std::uint16_t(mask), std::uint16_t(want)),
                          slow16);
                ASSERT_EQ(m().now(), slow16_end)
                    << "mode " << int(mode) << " mask " << mask << " skip " << skip;
            }
}

// The port calls' short paths (taken without a bus log) and the general way (every access
// logged) agree: what each poll reads, the clock after every call, and each DAC change a
// frame records, over frame boundaries, in both modes, with 8- and 16-bit polls.
TEST_F(machine_test, short_paths_and_the_logged_way_agree) {
    struct trace {
        std::vector<std::int64_t> after;  // the clock after each call
        std::vector<std::uint16_t> seen;
        std::vector<std::uint32_t> changes;  // dot, index and components packed
    };
    const auto run = [](bool logged) {
        m().reset();
        trace t;
        m().set_frame_sink([&](const emu::frame& f) {
            for (const emu::dac_change& c : f.changes)
                t.changes.insert(
                    t.changes.end(),
                    {c.dot, c.index, std::uint32_t(c.rgb[0] << 16 | c.rgb[1] << 8 | c.rgb[2])});
        });
        if (logged) m().set_bus_log([](const emu::bus_event&) {});
        const auto note = [&](std::uint16_t value) {
            t.seen.push_back(value);
            t.after.push_back(m().now().count());
        };
        for (const std::uint8_t mode :
             {pc::mode_text_80x25, pc::mode_graphics_320x200, pc::mode_text_80x25}) {
            pc::bios_set_video_mode(mode);
            for (int line = 0; line < 1000; ++line) {  // two frames and more
                if (line % 2)
                    note(pc::in16_until(status_port, 0x01, 0x01));
                else
                    note(pc::in8_until(status_port, 0x01, 0x01));
                pc::out8(0x3C8, std::uint8_t(line));
                note(0);
                for (int c = 0; c < 3 + line % 2; ++c) {  // now and then a component over
                    pc::out8(0x3C9, std::uint8_t(line + c));
                    note(0);
                }
                note(line % 3 ? pc::in16_until(status_port, 0x01, 0x00)
                              : pc::in8_until(status_port, 0x01, 0x00));
                if (line % 211 == 0) {
                    note(pc::in16_until(status_port, 0x08, 0x08));
                    note(pc::in8_until(status_port, 0x08, 0x00));
                }
            }
        }
        m().set_frame_sink(nullptr);
        m().set_bus_log(nullptr);
        return t;
    };
    const trace fast = run(false), logged = run(true);
    EXPECT_EQ(fast.seen, logged.seen);
    EXPECT_EQ(fast.after, logged.after);
    EXPECT_EQ(fast.changes, logged.changes);
    EXPECT_GT(fast.changes.size(), 3000u);  // the frames recorded most of the writes
}

TEST_F(machine_test, text_mode_shows_400_display_periods_between_retraces) {
    pc::bios_set_video_mode(pc::mode_text_80x25);
    pc::in8_until(status_port, 0x08, 0x08);
    pc::in8_until(status_port, 0x08, 0x00);
    int periods = 0;
    while (true) {
        // From blanking to display, or into the next retrace.
        std::uint8_t s;
        do s = pc::in8(status_port);
        while ((s & 0x09) == 0x01);
        if (s & 0x08) break;
        ++periods;
        pc::in8_until(status_port, 0x01, 0x01);
    }
    EXPECT_EQ(periods, 400);
}

TEST_F(machine_test, dac_ports_keep_six_bits_and_step_the_index) {
    pc::out8(0x3C8, 255);
    for (std::uint8_t v : {0x3F, 0x40, 0xFF, 1, 2, 3}) pc::out8(0x3C9, v);
    std::uint8_t rgb[3];
    m().dac_entry(255, rgb);
    EXPECT_EQ(rgb[0], 0x3F);
    EXPECT_EQ(rgb[1], 0x00);
    EXPECT_EQ(rgb[2], 0x3F);
    m().dac_entry(0, rgb);  // the index wrapped to entry 0
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[2], 3);
    pc::out8(0x3C7, 255);
    EXPECT_EQ(pc::in8(0x3C9), 0x3F);
    EXPECT_EQ(pc::in8(0x3C9), 0x00);
    EXPECT_EQ(pc::in8(0x3C9), 0x3F);
    EXPECT_EQ(pc::in8(0x3C9), 1);  // read index wrapped too
    // An index write drops the components written so far.
    pc::out8(0x3C8, 7);
    pc::out8(0x3C9, 0x3F);
    pc::out8(0x3C9, 0x3F);
    pc::out8(0x3C8, 7);
    for (std::uint8_t v : {4, 5, 6}) pc::out8(0x3C9, v);
    m().dac_entry(7, rgb);
    EXPECT_EQ(rgb[0], 4);
    EXPECT_EQ(rgb[1], 5);
    EXPECT_EQ(rgb[2], 6);
}

TEST_F(machine_test, set_video_mode_loads_defaults_and_clears_memory) {
    pc::far_write8(pc::graphics_memory, 0x55);
    pc::bios_set_video_mode(pc::mode_graphics_320x200);
    EXPECT_EQ(m().video_mode(), pc::mode_graphics_320x200);
    EXPECT_EQ(pc::far_read8(pc::graphics_memory), 0);
    std::uint8_t rgb[3];
    m().dac_entry(0x20, rgb);  // the first hue ring starts blue
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 63}));
    m().dac_entry(6, rgb);  // brown
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{42, 21, 0}));

    pc::bios_set_video_mode(pc::mode_text_80x25);
    EXPECT_EQ(pc::far_read8(pc::text_memory), ' ');
    EXPECT_EQ(pc::far_read8(pc::far_add(pc::text_memory, 1)), 0x07);
    EXPECT_EQ(m().cursor_row(), 0);
    EXPECT_EQ(m().cursor_col(), 0);
    m().dac_entry(20, rgb);  // text colour 6 is shown through DAC entry 20
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{42, 21, 0}));
}

PC_FAR_STATIC(test_table, 768);

TEST_F(machine_test, dac_block_load_of_zero_entries_writes_nothing_and_wraps_past_255) {
    for (int i = 0; i < 6; ++i)
        pc::far_write8(pc::far_add(test_table, std::uint16_t(i)), std::uint8_t(10 + i));
    std::uint8_t before[3], rgb[3];
    m().dac_entry(7, before);
    pc::bios_set_dac_block(7, 0, test_table);
    m().dac_entry(7, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), std::vector<int>(before, before + 3));

    pc::bios_set_dac_block(255, 2, test_table);
    m().dac_entry(255, rgb);
    EXPECT_EQ(rgb[0], 10);
    m().dac_entry(0, rgb);
    EXPECT_EQ(rgb[0], 13);
}

TEST_F(machine_test, frames_carry_memory_palette_and_timed_dac_changes) {
    std::vector<emu::frame> frames;
    m().set_frame_sink([&](const emu::frame& f) { frames.push_back(f); });
    pc::bios_set_video_mode(pc::mode_graphics_320x200);
    pc::far_write8(pc::far_add(pc::graphics_memory, 321), 9);
    // During the horizontal blanking after line 10, set entry 0 to white.
    pc::in8_until(status_port, 0x08, 0x08);
    pc::in8_until(status_port, 0x08, 0x00);
    for (int line = 0; line <= 10; ++line) {
        pc::in8_until(status_port, 0x01, 0x00);
        pc::in8_until(status_port, 0x01, 0x01);
    }
    pc::out8(0x3C8, 0);
    for (int i = 0; i < 3; ++i) pc::out8(0x3C9, 63);
    pc::delay_ms(20);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].mode, pc::mode_text_80x25);  // the text frame that the mode set cut short
    EXPECT_EQ(frames[1].memory[321], 0);  // the first mode 13h frame began before the write
    const emu::frame& f = frames[2];
    EXPECT_EQ(f.mode, pc::mode_graphics_320x200);
    EXPECT_EQ(f.memory.size(), 64000u);
    EXPECT_EQ(f.memory[321], 9);
    EXPECT_EQ(f.number, frames[1].number + 1);
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_EQ(f.changes[0].index, 0);
    EXPECT_EQ(f.changes[0].dot / 800, 10u);   // still line 10...
    EXPECT_GE(f.changes[0].dot % 800, 640u);  // ...in its blanking
    EXPECT_EQ(f.changes[0].rgb[0], 63);
    EXPECT_NEAR(double((f.retrace_ps - f.start_ps).count()), 412 * 800 * 1e12 / 25'175'000.0, 2.0);
}

TEST_F(machine_test, delays_advance_the_clock_and_reach_the_deadline) {
    bool reached = false;
    m().set_deadline(5 * ms, [&] { reached = true; });
    pc::delay_ms(4);
    EXPECT_FALSE(reached);
    pc::delay_ms(1);
    EXPECT_TRUE(reached);
    EXPECT_EQ(m().now(), 5 * ms);
}

// Every look at the keyboard sees it at the machine's time, to the picosecond: a key
// pressed at 5 ms is on port 60h and in the BIOS buffer in the read made at 5 ms, and a
// byte that arrives while interrupts are off waits for STI.
TEST_F(machine_test, the_keyboard_is_up_to_the_clock_at_every_look) {
    m().schedule_key(5 * ms, {0x1E, false}, true);  // A
    pc::delay_ms(4);
    EXPECT_EQ(m().keyboard_port(), 0x00);
    EXPECT_EQ(m().keystrokes_waiting(), 0u);
    pc::delay_ms(1);
    ASSERT_EQ(m().now(), 5 * ms);
    EXPECT_EQ(m().keyboard_port(), 0x1E);
    EXPECT_EQ(m().keystrokes_waiting(), 1u);
    EXPECT_EQ(pc::in8(0x60), 0x1E);
    EXPECT_TRUE(pc::key_available());

    m().reset();
    pc::disable_interrupts();
    m().schedule_key(2 * ms, {0x1E, false}, true);
    pc::delay_ms(2);
    EXPECT_EQ(m().keyboard_port(), 0x1E);
    EXPECT_EQ(m().keystrokes_waiting(), 0u) << "no IRQ 1 with interrupts off";
    pc::enable_interrupts();
    EXPECT_EQ(m().keystrokes_waiting(), 1u) << "taken at STI";

    // A byte that arrived before a CLI nobody looked at the keyboard in between was still
    // taken while interrupts were on.
    m().reset();
    m().schedule_key(2 * ms, {0x1E, false}, true);
    pc::delay_ms(3);
    pc::disable_interrupts();
    EXPECT_EQ(m().keystrokes_waiting(), 1u);
}

// A program that waits for retraces until it is stopped, and one that returns.
int wait_forever() {
    for (;;) {
        pc::in8_until(status_port, 0x08, 0x08);
        pc::in8_until(status_port, 0x08, 0x00);
    }
}
int wait_two_frames_then_return_7() {
    for (int i = 0; i < 2; ++i) {
        pc::in8_until(status_port, 0x08, 0x08);
        pc::in8_until(status_port, 0x08, 0x00);
    }
    return 7;
}

TEST_F(machine_test, a_run_returns_the_status_or_stops_where_a_sink_asks) {
    EXPECT_EQ(m().run(wait_two_frames_then_return_7), std::optional<int>(7));
    // Outside a run a stop has nowhere to go: the machine goes on (and keeps it for later).
    m().request_stop();
    EXPECT_NO_THROW(pc::delay_ms(100));

    m().reset();
    std::vector<std::uint64_t> seen;
    m().set_frame_sink([&](const emu::frame& f) {
        seen.push_back(f.number);
        if (f.number == 3) m().request_stop();
    });
    EXPECT_EQ(m().run(wait_forever), std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    const picoseconds stopped_at = m().now();

    // Idling after the program goes on from there, and stops the same way.
    seen.clear();
    m().set_frame_sink([&](const emu::frame& f) {
        seen.push_back(f.number);
        if (f.number == 5) m().request_stop();
    });
    EXPECT_FALSE(m().idle_until(stopped_at + 100 * ms));
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{4, 5}));
    EXPECT_TRUE(m().idle_until(m().now() + ms));

    // Idling, each frame and the deadline come with the clock at their own time.
    m().reset();
    picoseconds deadline_saw{-1};
    std::vector<picoseconds> frames_saw;
    m().set_deadline(30 * ms, [&] { deadline_saw = m().now(); });
    m().set_frame_sink(
        [&](const emu::frame& f) { frames_saw.push_back(m().now() - f.retrace_ps); });
    EXPECT_TRUE(m().idle_until(100 * ms));
    EXPECT_EQ(deadline_saw, 30 * ms);
    for (const picoseconds late : frames_saw) EXPECT_LT(late, ms);
    EXPECT_EQ(m().now(), 100 * ms);
}

TEST_F(machine_test, a_deadline_can_stop_a_run_and_a_stop_asked_early_waits_for_one) {
    // The poll that passes the deadline ends the run (it jumps to the read that sees the
    // retrace, within a frame).
    const picoseconds frame = 449 * 800 * timing::second / 25'175'000;
    m().set_deadline(50 * ms, [&] { m().request_stop(); });
    EXPECT_EQ(m().run(wait_forever), std::nullopt);
    EXPECT_GE(m().now(), 50 * ms);
    EXPECT_LT(m().now(), 50 * ms + frame);

    // Asked outside a run, the stop throws nothing there and ends the next run at the
    // first frame boundary.
    m().reset();
    m().request_stop();
    pc::delay_ms(100);
    EXPECT_EQ(m().now(), 100 * ms);
    EXPECT_EQ(m().run(wait_forever), std::nullopt);
    EXPECT_LT(m().now(), 100 * ms + frame);
}

TEST_F(machine_test, console_goes_to_the_screen_or_to_standard_output) {
    std::string out;
    m().set_stdout_sink([&](std::string_view s) { out += s; });
    m().set_console(emu::console_target::redirected);
    pc::console_printf("a\tb\n\nc\r");  // text mode: LF leaves as CR LF, CR as it is
    EXPECT_EQ(out, "a\tb\r\n\r\nc\r");
    EXPECT_EQ(pc::far_read8(pc::text_memory), ' ');

    m().set_console(emu::console_target::screen);
    pc::console_printf("%s", "hi");
    EXPECT_EQ(pc::far_read8(pc::text_memory), 'h');
    EXPECT_EQ(m().cursor_col(), 2);
    EXPECT_EQ(out, "a\tb\r\n\r\nc\r");
}

// What a host looks at to know that nothing more will come: the console's last write and
// a keyboard with nothing left to do.
TEST_F(machine_test, says_when_it_last_printed_and_when_the_keyboard_has_nothing_to_do) {
    EXPECT_EQ(m().last_console_write(), picoseconds(-1));
    pc::delay_ms(3);
    pc::console_printf("x");
    EXPECT_EQ(m().last_console_write(), 3 * ms);
    m().set_console(emu::console_target::redirected);
    pc::delay_ms(2);
    pc::console_printf("y");
    EXPECT_EQ(m().last_console_write(), 5 * ms + timing::console_char);

    m().reset();
    EXPECT_EQ(m().last_console_write(), picoseconds(-1));
    EXPECT_TRUE(m().keyboard_idle());
    m().schedule_key(5 * ms, {0x1E, false}, true);
    EXPECT_FALSE(m().keyboard_idle()) << "a press to come";
    pc::delay_ms(600);
    EXPECT_FALSE(m().keyboard_idle()) << "held down: it repeats";
    m().schedule_key(m().now(), {0x1E, false}, false);
    pc::delay_ms(50);
    EXPECT_TRUE(m().keyboard_idle());
    m().schedule_key_at_frame(100, {0x39, false}, 10 * ms);
    EXPECT_FALSE(m().keyboard_idle()) << "a press at a frame to come";

    // A byte the BIOS has not taken yet (interrupts off) still makes a keystroke.
    m().reset();
    pc::disable_interrupts();
    m().schedule_key(ms, {0x1E, false}, true);
    m().schedule_key(2 * ms, {0x1E, false}, false);
    pc::delay_ms(100);
    EXPECT_FALSE(m().keyboard_idle());
    pc::enable_interrupts();
    pc::delay_ms(100);
    EXPECT_TRUE(m().keyboard_idle());
}

}  // namespace
