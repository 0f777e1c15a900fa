// The program's port accesses, through platform/pc.h and seam.cpp, and its status polls:
// each happens at the machine's `now` and then costs its time (timing.h). The BIOS, the
// console and the delay are in services.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    return t0 + (t - t0 + period - picoseconds(1)) / period * period;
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

std::uint8_t machine::in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    state& s = *s_;
    if (port == pc::ports::input_status_1) {
        s.at_now();
        const auto [t, v] = s.beam.poll<timing::port_read.count()>(s.now, mask, want);
        if (t == never) endless_wait(port);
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

// A 16-bit read of 3DAh is a read of 3DAh and one of the empty port 3DBh, which floats to
// FFh.
std::uint16_t machine::in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) {
    state& s = *s_;
    if (port == pc::ports::input_status_1) {
        if ((0xFF00 & mask) != (want & 0xFF00)) endless_wait(port);
        s.at_now();
        const auto [t, v] = s.beam.poll<(2 * timing::port_read).count()>(s.now, std::uint8_t(mask),
                                                                         std::uint8_t(want));
        if (t == never) endless_wait(port);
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

// ---- what the short paths of program_ports.h call ---------------------------------------

void machine::reached_next_due() { s_->at_now(); }
void machine::note_dac_change(int entry) { s_->record_dac_change(entry); }
port_fast_state* machine::fast_state() { return s_; }

namespace program_ports {
namespace {
// Looked up once: every port call of the program comes through here.
machine& program = the_machine();
}  // namespace

std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    return program.in8_until(port, mask, want);
}
std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) {
    return program.in16_until(port, mask, want);
}
void out8(std::uint16_t port, std::uint8_t value) { program.out8(port, value); }
void reached_next_due() { program.reached_next_due(); }
void note_dac_change(int entry) { program.note_dac_change(entry); }
}  // namespace program_ports

port_fast_state* const program_state = the_machine().fast_state();

}  // namespace emu
