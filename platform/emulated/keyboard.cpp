// Models: an AT-class keyboard with its controller translating to scan code set 1, and
// the BIOS keyboard interrupt (IRQ 1) that fills the 15-keystroke buffer.
//  - A key going down sends its make code, going up its break code (make | 80h); an
//    extended key sends E0h before either. Pause sends E1 1D 45 E1 9D C5 on press and
//    nothing on release, and never repeats.
//  - The line carries one byte at a time, a byte time apart. A byte enters the
//    controller's output buffer only when the handler has taken the one before it: with
//    interrupts disabled the controller keeps its byte, raises nothing more, and the
//    keyboard holds the rest. The next byte then arrives a byte time after the handler
//    finally takes the held one. Port 60h reads the last byte that entered the output
//    buffer, taken or not, and reading does not change it.
//  - The handler runs the moment a byte is in the output buffer and interrupts are
//    enabled. Shift, Ctrl, Alt and the three locks only change the shift state (the locks
//    toggle on the first make, not on repeats); every other make code the BIOS knows
//    becomes one keystroke word, scan code << 8 | ASCII, from its normal, shifted, Ctrl
//    or Alt column. Break codes add nothing; a full buffer drops the key silently.
//  - Typematic: only the last key pressed repeats its make code, after the delay and then
//    at the repeat rate, until it is released, even if other keys are still down.
//    Modifiers repeat like any key and their repeats add nothing.
// Leaves out: the keyboard's own 16-byte buffer and its overrun code (the keyboard here
// keeps at most one repeat waiting: a repeat that falls due while earlier bytes still wait
// is dropped), LEDs, commands to the keyboard or controller, the BIOS data area copy of
// the buffer, Alt+keypad entry, Ctrl+Break, Ctrl+Alt+Del, SysRq, the pause state, Print
// Screen's fake shifts, Ctrl and Alt variants of the grey keys, and keys the BIOS of the
// time does not know (those add nothing).
// Sources: set-1 codes, Pause's sequence, the 15-word buffer, Esc = 011Bh and the
// typematic defaults as the IBM AT and PS/2 technical references give them (as
// summarised by HelpPC and Ralf Brown's interrupt list); keystroke words from the
// published INT 16h scan code tables of the enhanced-keyboard BIOS.
#include "platform/emulated/keyboard.h"

#include <algorithm>
#include <limits>

#include "platform/emulated/timing.h"

namespace emu {

namespace {

// What the BIOS stores for a set-1 make code in each shift state; 0 stores nothing.
struct keystroke_words {
    std::uint16_t normal, shift, ctrl, alt;
};

// Codes 00h-58h. Modifier keys are handled before the table is consulted.
constexpr keystroke_words bios_words[] = {
    {0, 0, 0, 0},                      // 00
    {0x011B, 0x011B, 0x011B, 0x0100},  // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},       // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},  // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},  // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},  // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},  // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},  // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},  // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},  // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},  // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},  // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // 1C Enter
    {0, 0, 0, 0},                      // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},  // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},  // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},  // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},  // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},  // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},  // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},  // 26 l
    {0x273B, 0x273A, 0, 0x2700},       // 27 ; :
    {0x2827, 0x2822, 0, 0x2800},       // 28 ' "
    {0x2960, 0x297E, 0, 0x2900},       // 29 ` ~
    {0, 0, 0, 0},                      // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},  // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},  // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},  // 32 m
    {0x332C, 0x333C, 0, 0x3300},       // 33 , <
    {0x342E, 0x343E, 0, 0x3400},       // 34 . >
    {0x352F, 0x353F, 0, 0x3500},       // 35 / ?
    {0, 0, 0, 0},                      // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // 37 keypad *
    {0, 0, 0, 0},                      // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // 39 Space
    {0, 0, 0, 0},                      // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // 44 F10
    {0, 0, 0, 0},                      // 45 Num Lock
    {0, 0, 0, 0},                      // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},       // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, 0},       // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, 0},       // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},       // 4B keypad 4 Left
    {0x4C00, 0x4C35, 0x8F00, 0},       // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},       // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},       // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, 0},       // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, 0},       // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, 0},       // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, 0},       // 53 keypad . Del
    {0, 0, 0, 0},                      // 54 SysRq
    {0, 0, 0, 0},                      // 55
    {0, 0, 0, 0},                      // 56
    {0x8500, 0x8700, 0x8900, 0x8B00},  // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // 58 F12
};
constexpr std::size_t bios_word_codes = sizeof bios_words / sizeof bios_words[0];
static_assert(bios_word_codes == 0x59);

// Caps Lock swaps the columns of letters only; Num Lock those of the keypad's digits.
bool is_letter(std::uint8_t code) {
    return (code >= 0x10 && code <= 0x19) || (code >= 0x1E && code <= 0x26) ||
           (code >= 0x2C && code <= 0x32);
}
bool is_keypad_digit(std::uint8_t code) {
    return code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4E;
}

// The grey keys of the enhanced keyboard: the BIOS marks their keystrokes with E0h where
// the keypad twin would have ASCII, except for the two that have real characters.
std::uint16_t extended_word(std::uint8_t code) {
    switch (code) {
        case 0x1C:
            return 0xE00D;  // keypad Enter
        case 0x35:
            return 0xE02F;  // keypad /
        case 0x47:
        case 0x48:
        case 0x49:
        case 0x4B:
        case 0x4D:
        case 0x4F:
        case 0x50:
        case 0x51:
        case 0x52:
        case 0x53:
            return std::uint16_t(code << 8 | 0xE0);
        default:
            return 0;  // Print Screen, the Windows keys and anything newer
    }
}

bool is_pause(key k) { return k.extended && k.code == key_pause.code; }

// A lock key toggles when it goes down, not again while it repeats.
void lock_key(bool make, bool& locked, bool& held) {
    if (make && !held) locked = !locked;
    held = make;
}

}  // namespace

void keyboard::reset() { *this = keyboard{}; }

void keyboard::schedule(picoseconds at, key k, bool down) {
    scheduled_.emplace(std::max(at, now_), key_event{k, down});  // after equal times
}

picoseconds keyboard::arrival_time() const {
    if (output_full_ || line_.empty()) return never;
    return std::max(line_.front().ready, line_free_);
}

picoseconds keyboard::next_event() const {
    picoseconds t = arrival_time();
    if (!scheduled_.empty()) t = std::min(t, scheduled_.begin()->first);
    if (repeating_) t = std::min(t, next_repeat_);
    return t;
}

void keyboard::advance_to(picoseconds t, bool interrupts_enabled) {
    if (interrupts_enabled && output_full_) take(now_);
    while (true) {
        const picoseconds event = scheduled_.empty() ? never : scheduled_.begin()->first;
        const picoseconds repeat = repeating_ ? next_repeat_ : never;
        const picoseconds arrival = arrival_time();
        const picoseconds due = std::min({event, repeat, arrival});
        if (due > t) break;
        now_ = due;
        // At equal times a key event comes first, so its byte can arrive at that moment.
        if (event == due) {
            const key_event e = scheduled_.begin()->second;
            scheduled_.erase(scheduled_.begin());
            run_key_event(due, e);
        } else if (repeat == due) {
            run_repeat();
        } else {
            output_ = line_.front().value;
            line_.pop_front();
            output_full_ = true;
            if (interrupts_enabled) take(due);
        }
    }
    now_ = std::max(now_, t);
}

void keyboard::interrupts_enabled_at(picoseconds t) {
    advance_to(t, false);
    if (output_full_) take(now_);
}

void keyboard::run_key_event(picoseconds at, key_event e) {
    bool& held = held_[index(e.k)];
    if (held == e.down) return;
    held = e.down;
    if (e.down) {
        send(at, e.k, true);
        repeating_ = !is_pause(e.k);
        repeat_key_ = e.k;
        next_repeat_ = at + timing::typematic_delay;
    } else {
        if (!is_pause(e.k)) send(at, e.k, false);
        if (repeating_ && index(repeat_key_) == index(e.k)) repeating_ = false;
    }
}

void keyboard::run_repeat() {
    if (line_.empty()) send(next_repeat_, repeat_key_, true);
    next_repeat_ += timing::typematic_period;
}

void keyboard::send(picoseconds at, key k, bool make) {
    if (is_pause(k)) {
        for (std::uint8_t b : {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) line_.push_back({at, b});
        return;
    }
    if (k.extended) line_.push_back({at, 0xE0});
    line_.push_back({at, std::uint8_t((k.code & 0x7F) | (make ? 0 : 0x80))});
}

void keyboard::take(picoseconds at) {
    output_full_ = false;
    line_free_ = at + timing::keyboard_byte;
    handle_byte(output_);
}

void keyboard::handle_byte(std::uint8_t b) {
    if (e1_bytes_left_ > 0) {  // the rest of Pause's sequence: no key of its own
        --e1_bytes_left_;
        return;
    }
    if (b == 0xE0) {
        after_e0_ = true;
        return;
    }
    if (b == 0xE1) {
        e1_bytes_left_ = 2;
        return;
    }
    const bool extended = after_e0_;
    after_e0_ = false;
    const std::uint8_t code = b & 0x7F;
    const bool make = (b & 0x80) == 0;
    shift_state& s = shift_;
    switch (code) {
        case 0x2A:
            if (!extended) s.left_shift = make;
            return;  // E0 2A: a fake shift
        case 0x36:
            if (!extended) s.right_shift = make;
            return;
        case 0x1D:
            (extended ? s.right_ctrl : s.left_ctrl) = make;
            return;
        case 0x38:
            (extended ? s.right_alt : s.left_alt) = make;
            return;
        case 0x3A:
            lock_key(make, s.caps_lock, s.caps_held);
            return;
        case 0x45:
            if (!extended) lock_key(make, s.num_lock, s.num_held);
            return;
        case 0x46:
            if (!extended) lock_key(make, s.scroll_lock, s.scroll_held);
            return;
        default:
            break;
    }
    if (!make) return;
    if (extended) {
        add_keystroke(extended_word(code));
        return;
    }
    if (code >= bios_word_codes) return;
    const keystroke_words& w = bios_words[code];
    if (s.left_alt || s.right_alt) {
        add_keystroke(w.alt);
    } else if (s.left_ctrl || s.right_ctrl) {
        add_keystroke(w.ctrl);
    } else {
        bool shifted = s.left_shift || s.right_shift;
        if (is_letter(code)) shifted ^= s.caps_lock;
        if (is_keypad_digit(code)) shifted ^= s.num_lock;
        add_keystroke(shifted ? w.shift : w.normal);
    }
}

void keyboard::add_keystroke(std::uint16_t word) {
    if (word == 0 || count_ == buffer_keys) return;
    buffer_[count_++] = word;
}

std::uint8_t keyboard::data_port() const { return output_; }
bool keyboard::keystroke_waiting() const { return count_ > 0; }
std::size_t keyboard::keystrokes() const { return count_; }
std::uint16_t keyboard::keystroke(std::size_t i) const { return i < count_ ? buffer_[i] : 0; }

}  // namespace emu
