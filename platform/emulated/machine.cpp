// The emulated PC: clock, beam, DAC, video BIOS, keyboard and console, tied together.
//
// Time moves only inside the calls the program makes: an access happens at `now` and
// then costs its time (timing.h). Frame boundaries and the host's deadline are handled
// in time order whenever the clock passes them; the keyboard is advanced lazily, which
// is exact because nothing it does depends on anything but the interrupt flag, and that
// only changes inside calls. Polls of Input Status #1 jump straight to the read that
// first sees the awaited bits, landing on the same read a loop of IN instructions would.
// Leaves out: CRTC, sequencer, graphics and attribute controller register access (the
// program uses none of them), the timer interrupt, and every BIOS service not in pc.h.
#include "platform/emulated/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "platform/emulated/bios_tables.h"
#include "platform/emulated/console.h"
#include "platform/emulated/crt.h"
#include "platform/emulated/dac.h"
#include "platform/emulated/keyboard.h"
#include "platform/emulated/timing.h"
#include "platform/pc.h"

namespace emu {

namespace {
constexpr picoseconds never = std::numeric_limits<picoseconds>::max();

constexpr std::uint16_t port_keyboard_data = 0x60;
constexpr std::uint16_t port_pel_mask = 0x3C6;
constexpr std::uint16_t port_dac_read_index = 0x3C7;
constexpr std::uint16_t port_dac_write_index = 0x3C8;
constexpr std::uint16_t port_dac_data = 0x3C9;
constexpr std::uint16_t port_input_status_1 = 0x3DA;

std::uint8_t* video_memory(std::uint8_t mode) {
    return pc::detail::linear(mode == 0x13 ? pc::graphics_memory : pc::text_memory);
}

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

struct machine::state {
    picoseconds now = 0;
    crt beam;
    dac colours;
    keyboard keys;
    bool interrupts = true;
    std::uint8_t mode = 0x03;
    text_state text;
    cursor_pos cursor;
    console_target console = console_target::screen;
    std::function<void(std::string_view)> stdout_sink;
    std::function<void(const frame&)> frame_sink;
    picoseconds deadline = never;
    std::function<void()> on_deadline;
    std::multimap<std::uint64_t, std::pair<key, picoseconds>> frame_keys;  // key, hold

    // Frames. `beam_frame` is the frame of the beam's timeline whose next boundary is due:
    // its display start, or its display end once `in_display`.
    std::uint64_t beam_frame = 0;
    bool in_display = false;
    picoseconds boundary = 0;
    std::uint64_t frames_started = 0;  // numbers every displayed frame since power-on
    std::uint64_t frames_completed = 0;
    std::uint64_t frames_in_mode = 0;  // for the text cursor's blink
    frame current;
    bool current_recorded = false;  // the sink was there when `current` began

    picoseconds next_due = 0;  // the earliest boundary or deadline

    void update_next_due() { next_due = std::min(boundary, deadline); }
    void at_now() {
        if (now >= next_due) process_due();
    }
    void process_due();
    void start_display();
    void end_display();
    void start_mode(std::uint8_t new_mode);
    void load_mode_defaults(std::uint8_t new_mode);
    void start_beam(picoseconds epoch);
    void keyboard_to_now() { keys.advance_to(now, interrupts); }
    void spend(picoseconds cost) {
        now += cost;
        at_now();
    }
    void record_dac_change(int entry);
};

void machine::state::process_due() {
    while (true) {
        const picoseconds due = std::min(boundary, deadline);
        if (due > now) break;
        if (deadline <= boundary) {
            deadline = never;
            update_next_due();
            if (auto fn = std::move(on_deadline)) fn();
            continue;
        }
        if (in_display)
            end_display();
        else
            start_display();
    }
    update_next_due();
}

void machine::state::start_display() {
    const std::uint64_t number = frames_started++;
    const picoseconds start = boundary;
    for (auto it = frame_keys.begin(); it != frame_keys.end() && it->first <= number;) {
        keys.schedule(start, it->second.first, true);
        keys.schedule(start + it->second.second, it->second.first, false);
        it = frame_keys.erase(it);
    }
    current_recorded = bool(frame_sink);
    if (current_recorded) {
        current.number = number;
        current.start_ps = start;
        current.mode = mode;
        current.dots_per_line = beam.mode().dots_per_line();
        current.pel_mask = colours.pel_mask;
        current.palette = colours.entries;
        current.changes.clear();
        const std::uint8_t* mem = video_memory(mode);
        current.memory.assign(mem, mem + (mode == 0x13 ? 64000 : 4000));
        current.text = text;
        current.text.cursor_row = cursor.row;
        current.text.cursor_col = cursor.col;
        const bool first_half = (frames_in_mode / timing::blink_half_period_frames) % 2 == 0;
        current.text.cursor_on = first_half;
        current.text.blink_on = first_half;
    }
    ++frames_in_mode;
    in_display = true;
    const auto& m = beam.mode();
    boundary = beam.time_of(beam_frame, std::uint64_t(m.lines_shown) * m.dots_per_line());
}

void machine::state::end_display() {
    ++frames_completed;
    in_display = false;
    const auto& m = beam.mode();
    if (frame_sink && current_recorded) {
        current.retrace_ps = beam.time_of(beam_frame, std::uint64_t(m.retrace_first) * m.dots_per_line());
        frame_sink(current);
    }
    ++beam_frame;
    boundary = beam.time_of(beam_frame, 0);
}

void machine::state::record_dac_change(int entry) {
    if (!frame_sink || !current_recorded || !in_display) return;
    dac_change c;
    c.dot = beam.dot_at(now);
    c.index = std::uint8_t(entry);
    for (int i = 0; i < 3; ++i) c.rgb[i] = colours.entries[3 * entry + i];
    current.changes.push_back(c);
}

// Set Video Mode: registers, default colours and a cleared screen, then the beam starts
// the new mode's timeline at the top of a frame when the call returns. A frame that was
// being shown ends there.
void machine::state::start_mode(std::uint8_t new_mode) {
    at_now();
    if (in_display) {
        ++frames_completed;
        in_display = false;
        if (frame_sink && current_recorded) {
            current.retrace_ps = now;
            frame_sink(current);
        }
    }
    load_mode_defaults(new_mode);
    const picoseconds ready = now + timing::bios_set_video_mode;
    start_beam(ready);
    spend(timing::bios_set_video_mode);
}

void machine::state::load_mode_defaults(std::uint8_t new_mode) {
    mode = new_mode;
    colours.pel_mask = 0xFF;
    if (mode == 0x13) {
        colours.entries = bios::mode_13h_palette();
        std::fill_n(video_memory(0x13), 0x10000, std::uint8_t(0));
    } else {
        colours.entries = bios::mode_03h_palette();
        std::uint8_t* t = video_memory(0x03);
        for (int i = 0; i < 0x8000; i += 2) t[i] = ' ', t[i + 1] = 0x07;
        text = text_state{};
        text.attribute_palette = bios::text_attribute_palette;
    }
    cursor = {};
    frames_in_mode = 0;
}

void machine::state::start_beam(picoseconds epoch) {
    beam.start(mode == 0x13 ? timing::mode_13h : timing::mode_03h, epoch);
    beam_frame = 0;
    in_display = false;
    boundary = epoch;
    update_next_due();
}

machine::machine() : s_(new state) { reset(); }
machine::~machine() { delete s_; }

void machine::reset() {
    *s_ = state{};
    s_->keys.reset();
    std::fill_n(pc::detail::linear({0xA000, 0}), 0x20000, std::uint8_t(0));
    // Power-on: DOS has left the machine in text mode at time zero.
    s_->load_mode_defaults(0x03);
    s_->start_beam(0);
}

// ---- host side ----

void machine::set_console(console_target target) { s_->console = target; }
void machine::set_stdout_sink(std::function<void(std::string_view)> sink) { s_->stdout_sink = std::move(sink); }
void machine::set_frame_sink(std::function<void(const frame&)> sink) { s_->frame_sink = std::move(sink); }

void machine::set_deadline(picoseconds at, std::function<void()> on_deadline) {
    s_->deadline = at;
    s_->on_deadline = std::move(on_deadline);
    s_->update_next_due();
}

void machine::schedule_key(picoseconds at, key k, bool down) { s_->keys.schedule(std::max(at, s_->now), k, down); }

void machine::schedule_key_at_frame(std::uint64_t frame_number, key k, picoseconds hold) {
    s_->frame_keys.emplace(frame_number, std::make_pair(k, hold));
}

void machine::idle_until(picoseconds at) {
    if (at > s_->now) s_->now = at;
    s_->at_now();
}

// ---- observation ----

picoseconds machine::now() const { return s_->now; }
std::uint8_t machine::video_mode() const { return s_->mode; }
std::uint64_t machine::frames_completed() const { return s_->frames_completed; }
void machine::dac_entry(std::uint8_t index, std::uint8_t rgb[3]) const {
    for (int i = 0; i < 3; ++i) rgb[i] = s_->colours.entries[3 * index + i];
}
std::uint8_t machine::keyboard_port() const {
    s_->keyboard_to_now();
    return s_->keys.data_port();
}
std::size_t machine::keystrokes_waiting() const {
    s_->keyboard_to_now();
    return s_->keys.keystrokes();
}
bool machine::interrupts_enabled() const { return s_->interrupts; }
std::uint8_t machine::cursor_row() const { return s_->cursor.row; }
std::uint8_t machine::cursor_col() const { return s_->cursor.col; }

// ---- program side ----

std::uint8_t machine::in8(std::uint16_t port) {
    state& s = *s_;
    s.at_now();
    std::uint8_t v = 0xFF;  // nothing answers: the bus floats high
    switch (port) {
        case port_input_status_1: v = s.beam.status(s.now); break;
        case port_keyboard_data: s.keyboard_to_now(); v = s.keys.data_port(); break;
        case port_pel_mask: v = s.colours.pel_mask; break;
        case port_dac_read_index: v = s.colours.reading ? 3 : 0; break;
        case port_dac_write_index: v = s.colours.write_index; break;
        case port_dac_data: v = s.colours.read_data(); break;
        default: break;
    }
    s.spend(timing::port_read);
    return v;
}

void machine::out8(std::uint16_t port, std::uint8_t value) {
    state& s = *s_;
    s.at_now();
    switch (port) {
        case port_pel_mask: s.colours.pel_mask = value; break;
        case port_dac_read_index: s.colours.set_read_index(value); break;
        case port_dac_write_index: s.colours.set_write_index(value); break;
        case port_dac_data:
            if (const int entry = s.colours.write_data(value); entry >= 0) s.record_dac_change(entry);
            break;
        default: break;
    }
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
        if (p.next == never) endless_wait(port_input_status_1);
        t = read_at_or_after(t0, p.next, period);
        if ((p.next_status & mask) == want) return {t, p.next_status};
    }
}
}  // namespace

std::uint8_t machine::in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    state& s = *s_;
    if (port == port_input_status_1) {
        s.at_now();
        const auto [t, v] = poll_status<timing::port_read>(s.beam, s.now, mask, want);
        s.now = t;
        s.spend(timing::port_read);
        return v;
    }
    // Other ports: read by read, which is what a loop of IN instructions does anyway.
    for (std::uint64_t reads = 0;; ++reads) {
        const std::uint8_t v = in8(port);
        if ((v & mask) == want) return v;
        if (port == port_keyboard_data && reads > 0) {
            // Port 60h changes only when the keyboard delivers a byte: skip to that read.
            s.keyboard_to_now();
            const picoseconds next = s.keys.next_event();
            if (next == never) endless_wait(port);
            if (next > s.now) s.now = read_at_or_after(s.now, next, timing::port_read);
            s.at_now();
        }
    }
}

std::uint16_t machine::in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) {
    state& s = *s_;
    if (port == port_input_status_1) {
        // A 16-bit read of 3DAh is a read of 3DAh and one of the empty port 3DBh, which
        // floats to FFh.
        if ((0xFF00 & mask) != (want & 0xFF00)) endless_wait(port);
        const std::uint8_t lo_mask = std::uint8_t(mask), lo_want = std::uint8_t(want);
        s.at_now();
        const auto [t, v] = poll_status<2 * timing::port_read>(s.beam, s.now, lo_mask, lo_want);
        s.now = t;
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
    s_->keyboard_to_now();
    s_->interrupts = false;
}

void machine::sti() {
    s_->at_now();
    s_->keyboard_to_now();
    s_->interrupts = true;
    s_->keys.interrupts_enabled_at(s_->now);
}

void machine::set_video_mode(std::uint8_t mode) {
    if (mode != 0x13 && mode != 0x03) {
        s_->spend(timing::bios_set_video_mode);  // a mode this PC does not model: nothing changes
        return;
    }
    s_->start_mode(mode);
}

// Set Block of DAC Registers: the BIOS writes the first index to 3C8h and streams the
// components to 3C9h, so every entry changes at the moment its blue component lands.
void machine::set_dac_block(std::uint16_t first, std::uint16_t count, const std::uint8_t* rgb) {
    s_->spend(timing::bios_dac_block_setup);
    if (count == 0) return;
    out8(port_dac_write_index, std::uint8_t(first));
    for (std::uint32_t i = 0; i < 3u * count; ++i) out8(port_dac_data, rgb[i]);
}

void machine::console_write(std::string_view bytes) {
    state& s = *s_;
    s.at_now();
    if (s.console == console_target::stdout) {
        if (s.stdout_sink) s.stdout_sink(bytes);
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
    s.keyboard_to_now();
    const bool waiting = s.keys.keystroke_waiting();
    s.spend(timing::bios_key_check);
    return waiting;
}

void machine::delay_ms(std::uint16_t ms) {
    s_->at_now();
    s_->spend(picoseconds(ms) * timing::ps_per_ms);
}

machine& the_machine() {
    static machine m;
    return m;
}

}  // namespace emu
