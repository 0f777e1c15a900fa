// The emulated PC's insides, shared by machine.cpp (frames, modes, the host's side) and
// ports.cpp (what the program calls). Nothing outside platform/emulated/ includes this.
#pragma once

#include <functional>
#include <map>
#include <string_view>

#include "platform/emulated/console.h"
#include "platform/emulated/keyboard.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/program_ports.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace emu {

inline std::uint8_t* video_memory(std::uint8_t mode) {
    return linear(mode == pc::mode_graphics_320x200 ? pc::graphics_memory : pc::text_memory);
}

// The clock, the beam and the DAC: port_fast_state (program_ports.h).
struct machine::state : port_fast_state {
    std::uint8_t mode = pc::mode_text_80x25;
    text_state text;
    cursor_pos cursor;
    console_target console = console_target::screen;
    std::function<void(std::string_view)> stdout_sink;
    picoseconds last_console_write{-1};
    std::function<void(const frame&)> frame_sink;
    std::function<void(const bus_event&)> bus_log;
    picoseconds deadline = never;
    std::function<void()> on_deadline;
    bool stop_requested = false;  // by the host, for the next place the run can end
    int running = 0;              // inside run() or idle_until(), which catch the stop
    std::multimap<std::uint64_t, std::pair<key, picoseconds>> frame_keys;  // key, hold

    // Frames. `beam_frame` is the frame of the beam's timeline whose next boundary is due:
    // its display start, or its display end once `in_display`.
    std::uint64_t beam_frame = 0;
    bool in_display = false;
    picoseconds boundary{};
    std::uint64_t frames_started = 0;  // numbers every displayed frame since power-on
    std::uint64_t frames_completed = 0;
    std::uint64_t frames_in_mode = 0;  // for the text cursor's blink
    frame current;
    bool current_recorded = false;  // the sink was there when `current` began

    void update_next_due() {
        next_due = std::min(boundary, deadline);
        short_until = bus_log ? picoseconds::min() : next_due;
    }
    void at_now() {
        if (now >= next_due) process_due();
    }
    void process_due();
    void start_display();
    void end_display();
    void start_mode(std::uint8_t new_mode);
    void load_mode_defaults(std::uint8_t new_mode);
    void start_beam(picoseconds epoch);
    // The keyboard and the interrupt flag, only through these. Every look at the keyboard
    // first brings it up to the clock, under the flag as it has been since the last look,
    // so no access can see it behind the time; the flag changes only after such a look.
    // Keys go in without one: the keyboard runs a time it has passed as now.
    const keyboard& keyboard_now() {
        keys_.advance_to(now, interrupts_);
        return keys_;
    }
    void schedule_key(picoseconds at, key k, bool down) { keys_.schedule(at, k, down); }
    bool interrupts() const { return interrupts_; }
    void set_interrupts(bool on) {
        keyboard_now();
        interrupts_ = on;
        if (on) keys_.interrupts_enabled_at(now);  // a byte waiting for IRQ 1 is taken now
    }
    void spend(picoseconds cost) {
        now += cost;
        at_now();
    }
    void record_dac_change(int entry);
    void update_dac_recording() {
        records_dac_changes = frame_sink && current_recorded && in_display;
    }
    void log(bus_event::kind what, std::uint16_t port, std::uint16_t value) {
        if (!bus_log) return;
        bus_event e;
        e.what = what, e.at = now, e.port = port, e.value = value;
        bus_log(e);
    }
    void log_poll(std::uint16_t port, std::uint16_t value, std::uint16_t mask, std::uint16_t want) {
        if (!bus_log) return;
        bus_event e;
        e.what = bus_event::kind::poll, e.at = now, e.port = port, e.value = value;
        e.mask = mask, e.want = want;
        bus_log(e);
    }
    // After a sink or the deadline: leaves the run when the host asked for that.
    void stop_if_asked();

private:
    keyboard keys_;
    bool interrupts_ = true;
};

}  // namespace emu
