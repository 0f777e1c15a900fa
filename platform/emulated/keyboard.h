// The keyboard, its controller's data port (60h) and the BIOS keystroke buffer.
//
// Keys become set-1 bytes on a serial line, one byte at a time; each byte lands in the
// controller's output buffer, where port 60h shows it, and the BIOS's IRQ 1 handler turns
// it into shift state or a keystroke whenever interrupts are enabled. Everything here
// happens in virtual time and only moves when the machine advances it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "platform/emulated/frame.h"
#include "platform/emulated/machine.h"

namespace emu {

class keyboard {
public:
    void reset();  // nothing held, nothing queued, port 60h reads 0, buffer empty
    // Host: key k goes down (true) or up (false) at virtual time `at`. Calls may come in any
    // time order; equal times keep call order. A time the keyboard has already passed
    // counts as now. Pressing a key that is down, or releasing one that is up, does nothing.
    void schedule(picoseconds at, key k, bool down);
    // The earliest time at which something happens on its own (a scheduled key event, a byte
    // reaching the controller, a typematic repeat), or picoseconds::max() when nothing will.
    picoseconds next_event() const;
    // Nothing to come on its own (next_event() is never) and no byte left for IRQ 1.
    bool idle() const { return next_event() == picoseconds::max() && !output_full_; }
    // Runs everything due at or before t. Interrupts are `interrupts_enabled` for that whole
    // span (the machine calls this before every change of the flag).
    void advance_to(picoseconds t, bool interrupts_enabled);
    // STI at time t: a byte waiting for IRQ 1 is taken by the BIOS handler at once.
    void interrupts_enabled_at(picoseconds t);
    std::uint8_t data_port() const;  // what a read of port 60h returns now
    bool keystroke_waiting() const;  // INT 16h AH = 01h: buffer not empty
    std::size_t keystrokes() const;  // how many are waiting (0..15)
    // The i-th waiting keystroke, oldest first (scan code << 8 | ASCII); 0 past the end.
    std::uint16_t keystroke(std::size_t i) const;

    static constexpr std::size_t buffer_keys = 15;

private:
    struct key_event {
        key k;
        bool down;
    };
    struct line_byte {
        picoseconds ready;  // when the keyboard had it to send
        std::uint8_t value;
    };
    // BIOS shift state, as its data area keeps it.
    struct shift_state {
        bool left_shift = false, right_shift = false;
        bool left_ctrl = false, right_ctrl = false;
        bool left_alt = false, right_alt = false;
        bool caps_lock = false, num_lock = false, scroll_lock = false;
        bool caps_held = false, num_held = false, scroll_held = false;
    };

    static std::size_t index(key k) { return (k.code & 0x7Fu) | (k.extended ? 0x80u : 0u); }
    picoseconds arrival_time() const;  // when the front byte reaches the controller, if it can
    void run_key_event(picoseconds at, key_event e);
    void run_repeat();
    void send(picoseconds at, key k, bool make);
    void take(picoseconds at);  // the BIOS IRQ 1 handler
    void handle_byte(std::uint8_t b);
    void add_keystroke(std::uint16_t word);

    picoseconds now_{};
    std::multimap<picoseconds, key_event> scheduled_;
    bool held_[256] = {};  // by code, extended keys at 80h + code

    // Typematic: the last key pressed and when it next repeats.
    bool repeating_ = false;
    key repeat_key_{};
    picoseconds next_repeat_{};

    // The serial line and the controller's output buffer.
    std::deque<line_byte> line_;
    picoseconds line_free_{};  // earliest time the next byte can arrive
    std::uint8_t output_ = 0;
    bool output_full_ = false;  // holds a byte the handler has not taken

    // The BIOS handler and its buffer.
    shift_state shift_;
    bool after_e0_ = false;
    int e1_bytes_left_ = 0;
    std::uint16_t buffer_[buffer_keys] = {};
    std::size_t count_ = 0;
};

}  // namespace emu
