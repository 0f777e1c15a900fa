// The port calls of the program's tightest loops, done inline in the program's own code:
// a status poll that ends within the next stretch of the beam (two a line in the copper
// bar) and a DAC write (four a line). Each is a few instructions that keep the
// clock in a register from one call to the next; through a call each, the clock's trip to
// memory and back was most of a headless frame's time. Anything else, and everything while
// a bus log is on, goes the general way (ports.cpp) from where the short path found it.
#pragma once

#include <cstdint>

#include "platform/emulated/crt.h"
#include "platform/emulated/dac.h"
#include "platform/emulated/timing.h"
#include "platform/ports.h"

namespace emu {

// What the short paths read and change. The machine's state is one of these
// (machine_state.h); `program_state` points at it.
struct port_fast_state {
    picoseconds now{};
    // How far the short paths may take `now`: to next_due, or nowhere while a bus log wants
    // every access the general way.
    picoseconds short_until{};
    picoseconds next_due{};  // the earliest frame boundary or deadline
    // A frame sink is recording the frame being shown: each DAC entry completed in it is
    // noted with its dot.
    bool records_dac_changes = false;
    crt beam;
    dac colours;
};
extern port_fast_state* const program_state;

namespace program_ports {

// The general calls (ports.cpp).
std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want);
std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want);
void out8(std::uint16_t port, std::uint8_t value);
void reached_next_due();          // the clock reached next_due
void note_dac_change(int entry);  // at `now`, for the frame sink

// Input Status #1, read every `period_ps` from now until (status & mask) == want, where
// the wait ends at the latest in the next stretch of the beam. False, changing nothing,
// for any other wait.
template <std::int64_t period_ps, std::uint8_t mask, std::uint8_t want>
[[gnu::always_inline]] inline bool short_poll(std::uint8_t& status) {
    port_fast_state& m = *program_state;
    const picoseconds t = m.now;  // read first and written last, so that it stays in a register
    crt::poll_result r;
    if (t >= m.short_until || !m.beam.holds(t) || !m.beam.poll_near<period_ps, mask, want>(t, r))
        return false;
    status = r.status;
    m.now = r.at + picoseconds(period_ps);
    if (m.now >= m.next_due) reached_next_due();
    return true;
}

template <std::uint8_t mask, std::uint8_t want>
[[gnu::always_inline]] inline std::uint8_t status_until() {
    std::uint8_t status;
    if (short_poll<timing::port_read.count(), mask, want>(status)) return status;
    return in8_until(pc::ports::input_status_1, mask, want);
}

// 16-bit reads: 3DAh and the empty 3DBh, which floats to FFh.
template <std::uint8_t mask, std::uint8_t want>
[[gnu::always_inline]] inline std::uint16_t status16_until() {
    std::uint8_t status;
    if (short_poll<(2 * timing::port_read).count(), mask, want>(status))
        return std::uint16_t(0xFF00 | status);
    return in16_until(pc::ports::input_status_1, mask, want);
}

[[gnu::always_inline]] inline void dac_write_index(std::uint8_t index) {
    port_fast_state& m = *program_state;
    const picoseconds t = m.now;
    if (t >= m.short_until) return out8(pc::ports::dac_write_index, index);
    m.colours.set_write_index(index);
    m.now = t + timing::port_write;
    if (m.now >= m.next_due) reached_next_due();
}

[[gnu::always_inline]] inline void dac_data(std::uint8_t value) {
    port_fast_state& m = *program_state;
    const picoseconds t = m.now;
    if (t >= m.short_until) return out8(pc::ports::dac_data, value);
    if (m.colours.write_component(value)) {
        const int entry = m.colours.complete_write();
        if (m.records_dac_changes) note_dac_change(entry);
    }
    m.now = t + timing::port_write;
    if (m.now >= m.next_due) reached_next_due();
}

}  // namespace program_ports
}  // namespace emu
