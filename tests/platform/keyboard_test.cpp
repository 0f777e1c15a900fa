// The keyboard, port 60h and the BIOS keystroke buffer, driven directly in virtual time.
#include "platform/emulated/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/emulated/timing.h"

namespace {

using emu::key;
using emu::picoseconds;
namespace timing = emu::timing;

constexpr picoseconds ps{1};
constexpr picoseconds ms = std::chrono::milliseconds(1);
constexpr picoseconds byte_time = timing::keyboard_byte;
using emu::never;

constexpr key esc = emu::key_esc;
constexpr key key_a{0x1E, false};
constexpr key key_b{0x30, false};
constexpr key left_shift{0x2A, false};
constexpr key caps_lock{0x3A, false};
constexpr key up{0x48, true};

class keyboard_test : public ::testing::Test {
protected:
    emu::keyboard kb;

    // Pressed at `at`, held for `hold`.
    void tap(picoseconds at, key k, picoseconds hold = 20 * ms) {
        kb.schedule(at, k, true);
        kb.schedule(at + hold, k, false);
    }
    std::uint8_t port_at(picoseconds t, bool interrupts = true) {
        kb.advance_to(t, interrupts);
        return kb.data_port();
    }
    std::vector<std::uint16_t> buffer() const {
        std::vector<std::uint16_t> words;
        for (std::size_t i = 0; i < kb.keystrokes(); ++i) words.push_back(kb.keystroke(i));
        return words;
    }
};

TEST_F(keyboard_test, keys_send_set_1_bytes_a_byte_time_apart) {
    struct bytes_case {
        const char* name;
        key k;
        std::vector<std::uint8_t> press, release;
    };
    const bytes_case cases[] = {
        {"Esc", esc, {0x01}, {0x81}},
        {"A", key_a, {0x1E}, {0x9E}},
        {"Up", up, {0xE0, 0x48}, {0xE0, 0xC8}},
        {"right Ctrl", {0x1D, true}, {0xE0, 0x1D}, {0xE0, 0x9D}},
        {"keypad Enter", {0x1C, true}, {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"Pause", emu::key_pause, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
    };
    for (const auto& c : cases) {
        kb.reset();
        EXPECT_EQ(kb.data_port(), 0x00);
        const picoseconds down = 3 * ms, up_at = 50 * ms;
        tap(down, c.k, up_at - down);
        EXPECT_EQ(port_at(down - ps), 0x00) << c.name;
        for (std::size_t i = 0; i < c.press.size(); ++i) {
            EXPECT_EQ(port_at(down + std::int64_t(i) * byte_time), c.press[i])
                << c.name << " press " << i;
            // Reads do not change it, and it holds until the next byte.
            EXPECT_EQ(port_at(down + std::int64_t(i + 1) * byte_time - ps), c.press[i]) << c.name;
        }
        const std::uint8_t before_release = port_at(up_at - ps);
        for (std::size_t i = 0; i < c.release.size(); ++i)
            EXPECT_EQ(port_at(up_at + std::int64_t(i) * byte_time), c.release[i])
                << c.name << " release " << i;
        EXPECT_EQ(port_at(up_at + 10 * ms), c.release.empty() ? before_release : c.release.back())
            << c.name;
        EXPECT_EQ(kb.next_event(), never) << c.name;
    }
}

TEST_F(keyboard_test, the_bios_stores_scan_code_and_ascii_by_shift_state) {
    struct word_case {
        const char* name;
        std::vector<key> held;  // pressed first, in order, and kept down
        key k;
        std::uint16_t word;
    };
    const key right_shift{0x36, false}, ctrl{0x1D, false}, right_ctrl{0x1D, true};
    const key alt{0x38, false}, right_alt{0x38, true}, num_lock{0x45, false};
    const key kp8{0x48, false}, f1{0x3B, false};
    const word_case cases[] = {
        {"Esc", {}, esc, 0x011B},
        {"a", {}, key_a, 0x1E61},
        {"shift a", {left_shift}, key_a, 0x1E41},
        {"right shift a", {right_shift}, key_a, 0x1E41},
        {"caps a", {caps_lock}, key_a, 0x1E41},
        {"caps shift a", {caps_lock, left_shift}, key_a, 0x1E61},
        {"caps 1", {caps_lock}, {0x02, false}, 0x0231},
        {"shift 1", {left_shift}, {0x02, false}, 0x0221},
        {"ctrl a", {ctrl}, key_a, 0x1E01},
        {"right ctrl a", {right_ctrl}, key_a, 0x1E01},
        {"alt a", {alt}, key_a, 0x1E00},
        {"right alt a", {right_alt}, key_a, 0x1E00},
        {"ctrl 2", {ctrl}, {0x03, false}, 0x0300},
        {"F1", {}, f1, 0x3B00},
        {"shift F1", {left_shift}, f1, 0x5400},
        {"ctrl F1", {ctrl}, f1, 0x5E00},
        {"alt F1", {alt}, f1, 0x6800},
        {"F12", {}, {0x58, false}, 0x8600},
        {"keypad 8", {}, kp8, 0x4800},
        {"num lock keypad 8", {num_lock}, kp8, 0x4838},
        {"num lock shift keypad 8", {num_lock, left_shift}, kp8, 0x4800},
        {"num lock keypad -", {num_lock}, {0x4A, false}, 0x4A2D},
        {"grey Up", {}, up, 0x48E0},
        {"num lock grey Up", {num_lock}, up, 0x48E0},
        {"grey Delete", {}, {0x53, true}, 0x53E0},
        {"keypad Enter", {}, {0x1C, true}, 0xE00D},
        {"keypad /", {}, {0x35, true}, 0xE02F},
    };
    for (const auto& c : cases) {
        kb.reset();
        picoseconds t{};
        for (const key& h : c.held) {
            // Lock keys toggle on press: tap them; hold the others.
            if (h.code == 0x3A || (h.code == 0x45 && !h.extended))
                tap(t, h, 5 * ms);
            else
                kb.schedule(t, h, true);
            t += 10 * ms;
        }
        tap(t, c.k);
        kb.advance_to(t + 100 * ms, true);
        EXPECT_EQ(buffer(), std::vector<std::uint16_t>{c.word}) << c.name;
    }
}

// Every key of the main block, unshifted and shifted, against the US layout.
TEST_F(keyboard_test, main_block_keys_type_the_us_layout) {
    const std::string plain = "1234567890-=\b\tqwertyuiop[]\r?asdfghjkl;'`?\\zxcvbnm,./";
    const std::string shifted = "!@#$%^&*()_+\b?QWERTYUIOP{}\r?ASDFGHJKL:\"~?|ZXCVBNM<>?";
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::uint8_t code = std::uint8_t(0x02 + i);
        for (const bool shift : {false, true}) {
            const char want = shift ? shifted[i] : plain[i];
            // '?' marks the keys with no character (Shift+Tab, Ctrl, left Shift), but for Shift+/.
            if (want == '?' && !(code == 0x35 && shift)) continue;
            kb.reset();
            if (shift) kb.schedule(picoseconds(0), left_shift, true);
            tap(10 * ms, {code, false});
            kb.advance_to(100 * ms, true);
            ASSERT_EQ(kb.keystrokes(), 1u) << "code " << int(code);
            EXPECT_EQ(kb.keystroke(0), code << 8 | std::uint8_t(want))
                << "code " << int(code) << " shift " << shift;
        }
    }
}

TEST_F(keyboard_test, modifiers_alone_add_no_keystroke) {
    const key modifiers[] = {left_shift,   {0x36, false}, {0x1D, false},
                             {0x1D, true}, {0x38, false}, {0x38, true},
                             caps_lock,    {0x45, false}, {0x46, false}};
    picoseconds t{};
    for (const key& k : modifiers) {
        tap(t, k, 5 * ms);
        t += 10 * ms;
    }
    // Held past the typematic delay, modifiers repeat but still add nothing...
    tap(t, left_shift, 2000 * ms);
    t += 2100 * ms;
    // ...and a lock key's repeat does not toggle it again: Caps Lock is down twice in all.
    tap(t, caps_lock, timing::typematic_delay + timing::typematic_period / 2);
    t += 1000 * ms;
    kb.advance_to(t, true);
    EXPECT_EQ(kb.keystrokes(), 0u);
    tap(t, key_a);
    kb.advance_to(t + 100 * ms, true);
    EXPECT_EQ(buffer(), std::vector<std::uint16_t>{0x1E61});
}

TEST_F(keyboard_test, keystrokes_wait_for_interrupts_to_be_enabled) {
    tap(1 * ms, key_a);
    kb.advance_to(40 * ms, false);
    EXPECT_EQ(kb.data_port(), 0x1E);  // the controller has it, the BIOS does not
    EXPECT_FALSE(kb.keystroke_waiting());
    kb.interrupts_enabled_at(40 * ms);
    ASSERT_TRUE(kb.keystroke_waiting());
    // Looking does not take it.
    EXPECT_TRUE(kb.keystroke_waiting());
    EXPECT_EQ(kb.keystrokes(), 1u);
    EXPECT_EQ(kb.keystroke(0), 0x1E61);
    EXPECT_EQ(port_at(41 * ms - ps), 0x1E);
    EXPECT_EQ(port_at(41 * ms), 0x9E);  // the release, a byte time after the STI
    EXPECT_EQ(kb.keystrokes(), 1u);
}

TEST_F(keyboard_test, a_byte_is_held_back_while_interrupts_are_disabled) {
    tap(2 * ms, esc, 3 * ms);  // pressed and released inside the disabled span
    EXPECT_EQ(port_at(2 * ms, false), 0x01);
    EXPECT_EQ(port_at(30 * ms, false), 0x01);  // the break waits in the keyboard
    EXPECT_EQ(kb.next_event(), never);         // and cannot come on its own
    const picoseconds sti = 30 * ms + 123 * ps;
    kb.interrupts_enabled_at(sti);
    EXPECT_EQ(kb.data_port(), 0x01);
    EXPECT_EQ(kb.next_event(), sti + byte_time);
    EXPECT_EQ(port_at(sti + byte_time - ps), 0x01);
    EXPECT_EQ(port_at(sti + byte_time), 0x81);
    EXPECT_EQ(buffer(), std::vector<std::uint16_t>{0x011B});
}

TEST_F(keyboard_test, disabling_interrupts_holds_the_rest_of_a_sequence) {
    tap(picoseconds(0), up);
    kb.advance_to(picoseconds(0), true);
    EXPECT_EQ(kb.data_port(), 0xE0);  // taken by the handler at once
    EXPECT_EQ(port_at(5 * ms, false), 0x48);
    kb.interrupts_enabled_at(8 * ms);
    EXPECT_EQ(buffer(), std::vector<std::uint16_t>{0x48E0});
}

TEST_F(keyboard_test, a_full_buffer_drops_later_keys) {
    std::vector<std::uint16_t> expected;
    for (int i = 0; i < 20; ++i) {
        const std::uint8_t code = std::uint8_t(0x10 + i % 10);  // the q to p row
        tap(i * 30 * ms, {code, false});
        if (i < 15) expected.push_back(std::uint16_t(code << 8 | "qwertyuiop"[i % 10]));
    }
    kb.advance_to(1000 * ms, true);
    EXPECT_EQ(kb.keystrokes(), emu::keyboard::buffer_keys);
    EXPECT_EQ(buffer(), expected);
    EXPECT_EQ(kb.data_port(), 0x99);  // the port still sees every key: p released
}

TEST_F(keyboard_test, the_last_key_pressed_repeats_at_the_typematic_rate) {
    const picoseconds delay = timing::typematic_delay, period = timing::typematic_period;
    kb.schedule(picoseconds(0), key_a, true);
    struct count_case {
        picoseconds at;
        std::size_t keystrokes;
    };
    for (const auto& c : {count_case{delay - ps, 1},
                          {delay, 2},
                          {delay + period - ps, 2},
                          {delay + period, 3},
                          {delay + 5 * period, 7}}) {
        kb.advance_to(c.at, true);
        EXPECT_EQ(kb.keystrokes(), c.keystrokes) << c.at.count();
    }
    EXPECT_EQ(kb.next_event(), delay + 6 * period);
    // b pressed while a is down takes over the repeat, from its own delay.
    const picoseconds b_down = delay + 5 * period + 10 * ms;
    kb.schedule(b_down, key_b, true);
    kb.advance_to(b_down + delay + period, true);
    const std::vector<std::uint16_t> words = buffer();
    ASSERT_EQ(words.size(), 10u);
    EXPECT_EQ(std::count(words.begin(), words.end(), 0x1E61), 7);
    EXPECT_EQ(std::count(words.begin(), words.end(), 0x3062), 3);
    // Releasing b stops all repeating although a is still down.
    kb.schedule(b_down + delay + period + ps, key_b, false);
    kb.advance_to(b_down + 10 * delay, true);
    EXPECT_EQ(kb.keystrokes(), 10u);
    EXPECT_EQ(kb.data_port(), 0xB0);
    EXPECT_EQ(kb.next_event(), never);
}

// The PC default: half a second before the first repeat, then 10.9 a second.
TEST_F(keyboard_test, a_held_key_repeats_about_eleven_times_a_second_after_half_a_second) {
    kb.schedule(picoseconds(0), key_a, true);
    kb.advance_to(499 * ms, true);
    EXPECT_EQ(kb.keystrokes(), 1u);
    kb.advance_to(500 * ms, true);
    EXPECT_EQ(kb.keystrokes(), 2u);
    kb.advance_to(1500 * ms, true);  // repeats at 500 ms, 592 ms, ... 1417 ms
    EXPECT_EQ(kb.keystrokes(), 12u);
}

TEST_F(keyboard_test, repeats_stop_at_release_and_extended_keys_repeat_whole) {
    const picoseconds delay = timing::typematic_delay;
    tap(picoseconds(0), key_a, delay);  // released just as the first repeat falls due
    kb.advance_to(10 * delay, true);
    EXPECT_EQ(kb.keystrokes(), 1u);
    kb.reset();
    tap(picoseconds(0), up, delay + ps);
    kb.advance_to(delay + byte_time, true);
    EXPECT_EQ(buffer(), (std::vector<std::uint16_t>{0x48E0, 0x48E0}));
    EXPECT_EQ(kb.data_port(), 0x48);
    kb.reset();
    tap(picoseconds(0), emu::key_pause, 10 * delay);
    kb.advance_to(20 * delay, true);
    EXPECT_EQ(kb.keystrokes(), 0u);
    EXPECT_EQ(kb.data_port(), 0xC5);
}

// A key held through a long disabled span does not pile up repeats: the BIOS sees the
// byte the controller kept and one repeat the keyboard kept.
TEST_F(keyboard_test, repeats_do_not_pile_up_while_interrupts_are_disabled) {
    kb.schedule(picoseconds(0), esc, true);
    kb.advance_to(3000 * ms, false);
    kb.interrupts_enabled_at(3000 * ms);
    kb.advance_to(3000 * ms + 2 * byte_time, true);
    EXPECT_EQ(buffer(), (std::vector<std::uint16_t>{0x011B, 0x011B}));
}

TEST_F(keyboard_test, events_run_in_time_order_whatever_the_call_order) {
    kb.schedule(20 * ms, esc, false);
    kb.schedule(5 * ms, esc, true);
    EXPECT_EQ(kb.next_event(), 5 * ms);
    EXPECT_EQ(port_at(5 * ms), 0x01);
    EXPECT_EQ(port_at(20 * ms), 0x81);
    // At equal times the call order holds: down then up is a keystroke...
    kb.schedule(50 * ms, key_a, true);
    kb.schedule(50 * ms, key_a, false);
    EXPECT_EQ(port_at(50 * ms), 0x1E);
    EXPECT_EQ(port_at(51 * ms), 0x9E);
    // ...and a release of a key that is up, or a second press, sends nothing.
    kb.schedule(60 * ms, key_b, false);
    kb.schedule(60 * ms, key_b, true);
    kb.schedule(70 * ms, key_b, true);
    kb.schedule(80 * ms, key_b, false);
    EXPECT_EQ(port_at(60 * ms), 0x30);
    EXPECT_EQ(port_at(79 * ms), 0x30);
    EXPECT_EQ(port_at(80 * ms), 0xB0);
    // A time already passed counts as now; the byte follows the last one a byte time later.
    kb.schedule(1 * ms, esc, true);
    EXPECT_EQ(kb.next_event(), 80 * ms);
    EXPECT_EQ(port_at(81 * ms - ps), 0xB0);
    EXPECT_EQ(port_at(81 * ms), 0x01);
    EXPECT_EQ(buffer(), (std::vector<std::uint16_t>{0x011B, 0x1E61, 0x3062, 0x011B}));
}

}  // namespace
