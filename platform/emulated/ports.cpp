// What the program calls, through platform/pc.h and seam.cpp: port accesses, the status
// polls, the interrupt flag, the BIOS services, the console and the delay. Each happens
// at the machine's `now` and then costs its time (timing.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/machine_state.h"

namespace emu {

namespace {

[[noreturn]] void endless_wait(std::uint16_t port) {
    std::fprintf(stderr, "emulated PC: a wait on port %03Xh can never end\n", unsigned(port));
    std::abort();
}

// Reads `port` at t0, t0 + period, ... and returns the time of the first read at or
// after `t` (t >= t0).
picoseconds read_at_or_after(picoseconds t0, picoseconds t, picoseconds period) {
    return t0 + (t - t0 + period - 1) / period * period;
}

}  // namespace

std::uint8_t machine::in8(std::uint16_t port) {
    state& s = *s_;
    s.at_now();
    std::uint8_t v = 0xFF;  // nothing answers: the bus floats high
    switch (port) {
        case pc::ports::input_status_1:
            v = s.beam.status(s.now);
            break;
        case pc::ports::keyboard_data:
            v = s.keyboard_now().data_port();
            break;
        case pc::ports::pel_mask:
            v = s.colours.pel_mask;
            break;
        case pc::ports::dac_read_index:
            v = s.colours.reading ? 3 : 0;
            break;
        case pc::ports::dac_write_index:
            v = s.colours.write_index;
            break;
        case pc::ports::dac_data:
            v = s.colours.read_data();
            break;
        default:
            break;
    }
    s.log(bus_event::kind::in, port, v);
    s.spend(timing::port_read);
    return v;
}

void machine::out8(std::uint16_t port, std::uint8_t value) {
    state& s = *s_;
    s.at_now();
    switch (port) {
        case pc::ports::pel_mask:
            s.colours.pel_mask = value;
            break;
        case pc::ports::dac_read_index:
            s.colours.set_read_index(value);
            break;
        case pc::ports::dac_write_index:
            s.colours.set_write_index(value);
            break;
        case pc::ports::dac_data:
            if (const int entry = s.colours.write_data(value); entry >= 0)
                s.record_dac_change(entry);
            break;
        default:
            break;
    }
    s.log(bus_event::kind::out, port, value);
    s.spend(timing::port_write);
}

namespace {
// Polls Input Status #1 with a read every `period` from t0 on, jumping over the reads that
// must see the same bits, and returns the time and value of the first read that sees
// (status & mask) == want.
template <picoseconds period>
std::pair<picoseconds, std::uint8_t> poll_status(crt& beam, picoseconds t0, std::uint8_t mask,
                                                 std::uint8_t want) {
    // A read that lands less than the status's shortest steady time after a change sees
    // the status that the change brought, without working out the beam again.
    static_assert(period < crt::shortest_steady_ps);
    picoseconds t = t0;
    while (true) {
        const crt::probe_result p = beam.probe(t, mask, want);
        if (p.next == t) return {t, p.status};
        if (p.next == never) endless_wait(pc::ports::input_status_1);
        t = read_at_or_after(t0, p.next, period);
        if ((p.next_status & mask) == want) return {t, p.next_status};
    }
}
}  // namespace

std::uint8_t machine::in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    state& s = *s_;
    if (port == pc::ports::input_status_1) {
        s.at_now();
        const auto [t, v] = poll_status<timing::port_read>(s.beam, s.now, mask, want);
        s.now = t;
        s.log_poll(port, v, mask, want);
        s.spend(timing::port_read);
        return v;
    }
    // Other ports: read by read, which is what a loop of IN instructions does anyway.
    for (std::uint64_t reads = 0;; ++reads) {
        const std::uint8_t v = in8(port);
        if ((v & mask) == want) return v;
        if (port == pc::ports::keyboard_data && reads > 0) {
            // Port 60h changes only when the keyboard delivers a byte: skip to that read.
            const picoseconds next = s.keyboard_now().next_event();
            if (next == never) endless_wait(port);
            if (next > s.now) s.now = read_at_or_after(s.now, next, timing::port_read);
            s.at_now();
        }
    }
}

std::uint16_t machine::in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) {
    state& s = *s_;
    if (port == pc::ports::input_status_1) {
        // A 16-bit read of 3DAh is a read of 3DAh and one of the empty port 3DBh, which
        // floats to FFh.
        if ((0xFF00 & mask) != (want & 0xFF00)) endless_wait(port);
        const std::uint8_t lo_mask = std::uint8_t(mask), lo_want = std::uint8_t(want);
        s.at_now();
        const auto [t, v] = poll_status<2 * timing::port_read>(s.beam, s.now, lo_mask, lo_want);
        s.now = t;
        s.log_poll(port, std::uint16_t(0xFF00 | v), mask, want);
        s.spend(2 * timing::port_read);
        return std::uint16_t(0xFF00 | v);
    }
    while (true) {
        const std::uint16_t v = std::uint16_t(in8(port) | in8(std::uint16_t(port + 1)) << 8);
        if ((v & mask) == want) return v;
    }
}

void machine::cli() {
    s_->at_now();
    s_->set_interrupts(false);
}

void machine::sti() {
    s_->at_now();
    s_->set_interrupts(true);
}

void machine::set_video_mode(std::uint8_t mode) {
    s_->at_now();
    s_->log(bus_event::kind::bios, 0x10, mode);
    if (mode != 0x13 && mode != 0x03) {
        s_->spend(timing::bios_set_video_mode);  // a mode this PC does not model: nothing changes
        return;
    }
    s_->start_mode(mode);
}

// Set Block of DAC Registers: the BIOS writes the first index to 3C8h and streams the
// components to 3C9h, so every entry changes at the moment its blue component lands.
void machine::set_dac_block(std::uint16_t first, std::uint16_t count, const std::uint8_t* rgb) {
    s_->at_now();
    s_->log(bus_event::kind::bios, 0x10, 0x1012);
    s_->spend(timing::bios_dac_block_setup);
    if (count == 0) return;
    out8(pc::ports::dac_write_index, std::uint8_t(first));
    for (std::uint32_t i = 0; i < 3u * count; ++i) out8(pc::ports::dac_data, rgb[i]);
}

void machine::console_write(std::string_view bytes) {
    state& s = *s_;
    s.at_now();
    if (s.console == console_target::redirected) {
        // The C library's standard output is in text mode: each '\n' leaves as CR LF.
        if (!s.stdout_sink) return;
        std::string dos;
        dos.reserve(bytes.size() + 8);
        for (const char ch : bytes) {
            if (ch == '\n') dos += '\r';
            dos += ch;
        }
        s.stdout_sink(dos);
        return;
    }
    // The teletype draws into text memory only in text mode; in graphics mode this PC
    // leaves the screen alone.
    if (s.mode == 0x03) console_put(video_memory(0x03), s.cursor, bytes);
    s.spend(timing::console_char * picoseconds(bytes.size()));
}

bool machine::key_available() {
    state& s = *s_;
    s.at_now();
    const bool waiting = s.keyboard_now().keystroke_waiting();
    s.log(bus_event::kind::bios, 0x16, 0x0100);
    s.spend(timing::bios_key_check);
    return waiting;
}

void machine::delay_ms(std::uint16_t ms) {
    s_->at_now();
    s_->spend(picoseconds(ms) * timing::ps_per_ms);
}

}  // namespace emu
