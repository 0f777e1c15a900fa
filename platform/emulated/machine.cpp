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
// This file keeps the frames, the modes and the host's side; ports.cpp the program's.
#include "platform/emulated/machine.h"

#include <algorithm>

#include "platform/emulated/bios_tables.h"
#include "platform/emulated/machine_state.h"

namespace emu {

namespace {
// How the machine leaves a run the host has stopped; see machine::run.
struct run_stopped {};

struct inside_run {
    int& depth;
    explicit inside_run(int& d) : depth(d) { ++depth; }
    ~inside_run() { --depth; }
    inside_run(const inside_run&) = delete;
    inside_run& operator=(const inside_run&) = delete;
};
}  // namespace

void machine::state::stop_if_asked() {
    if (!stop_requested || running == 0) return;
    stop_requested = false;
    update_next_due();
    throw run_stopped{};
}

void machine::state::process_due() {
    while (true) {
        const picoseconds due = std::min(boundary, deadline);
        if (due > now) break;
        if (deadline <= boundary) {
            deadline = never;
            update_next_due();
            if (auto fn = std::move(on_deadline)) fn();
            stop_if_asked();
            continue;
        }
        if (in_display) {
            end_display();
            stop_if_asked();
        } else {
            start_display();
        }
    }
    update_next_due();
}

void machine::state::start_display() {
    const std::uint64_t number = frames_started++;
    const picoseconds start = boundary;
    for (auto it = frame_keys.begin(); it != frame_keys.end() && it->first <= number;) {
        schedule_key(start, it->second.first, true);
        schedule_key(start + it->second.second, it->second.first, false);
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
        current.memory.assign(mem, mem + (mode == pc::mode_graphics_320x200 ? 64000 : 4000));
        current.text = text;
        current.text.cursor_row = cursor.row;
        current.text.cursor_col = cursor.col;
        const bool first_half = (frames_in_mode / timing::blink_half_period_frames) % 2 == 0;
        current.text.cursor_on = first_half;
        current.text.blink_on = first_half;
    }
    ++frames_in_mode;
    in_display = true;
    update_dac_recording();
    const auto& m = beam.mode();
    boundary = beam.time_of(beam_frame, std::uint64_t(m.lines_shown) * m.dots_per_line());
}

void machine::state::end_display() {
    ++frames_completed;
    in_display = false;
    update_dac_recording();
    const auto& m = beam.mode();
    if (frame_sink && current_recorded) {
        current.retrace_ps =
            beam.time_of(beam_frame, std::uint64_t(m.retrace_first) * m.dots_per_line());
        frame_sink(current);
    }
    ++beam_frame;
    boundary = beam.time_of(beam_frame, 0);
}

void machine::state::record_dac_change(int entry) {
    if (!records_dac_changes) return;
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
        update_dac_recording();
        if (frame_sink && current_recorded) {
            current.retrace_ps = now;
            frame_sink(current);
            stop_if_asked();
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
    if (mode == pc::mode_graphics_320x200) {
        colours.entries = bios::mode_13h_palette();
        std::fill_n(video_memory(pc::mode_graphics_320x200), 0x10000, std::uint8_t(0));
    } else {
        colours.entries = bios::mode_03h_palette();
        std::uint8_t* t = video_memory(pc::mode_text_80x25);
        for (int i = 0; i < 0x8000; i += 2) t[i] = ' ', t[i + 1] = 0x07;
        text = text_state{};
        text.attribute_palette = bios::text_attribute_palette;
    }
    cursor = {};
    frames_in_mode = 0;
}

void machine::state::start_beam(picoseconds epoch) {
    beam.start(mode == pc::mode_graphics_320x200 ? timing::mode_13h : timing::mode_03h, epoch);
    beam_frame = 0;
    in_display = false;
    update_dac_recording();
    boundary = epoch;
    update_next_due();
}

machine::machine() : s_(new state) { reset(); }
machine::~machine() { delete s_; }

namespace {
machine::state* logged = nullptr;  // the machine whose bus_log sees the moves

void log_move_to(pc::far_ptr dst, pc::far_ptr src, std::uint32_t pattern, std::uint16_t dwords,
                 bool fill) {
    if (!logged || !logged->bus_log) return;
    bus_event e;
    e.what = fill ? bus_event::kind::fill32 : bus_event::kind::copy32;
    e.at = logged->now;
    e.dst_segment = dst.segment, e.dst_offset = dst.offset;
    e.src_segment = src.segment, e.src_offset = src.offset;
    e.pattern = pattern;
    e.dwords = dwords;
    logged->bus_log(e);
}
}  // namespace

void (*log_move)(pc::far_ptr, pc::far_ptr, std::uint32_t, std::uint16_t, bool) = nullptr;

void machine::set_bus_log(std::function<void(const bus_event&)> log) {
    s_->bus_log = std::move(log);
    logged = s_->bus_log ? s_ : nullptr;
    s_->update_next_due();
    log_move = logged ? log_move_to : nullptr;
}

void machine::reset() {
    if (logged == s_) set_bus_log(nullptr);
    *s_ = state{};
    std::fill_n(linear({0xA000, 0}), 0x20000, std::uint8_t(0));
    // Power-on: DOS has left the machine in text mode at time zero.
    s_->load_mode_defaults(pc::mode_text_80x25);
    s_->start_beam(picoseconds{});
}

// ---- host side ----

void machine::set_console(console_target target) { s_->console = target; }
void machine::set_stdout_sink(std::function<void(std::string_view)> sink) {
    s_->stdout_sink = std::move(sink);
}
void machine::set_frame_sink(std::function<void(const frame&)> sink) {
    s_->frame_sink = std::move(sink);
    s_->update_dac_recording();
}

void machine::set_deadline(picoseconds at, std::function<void()> on_deadline) {
    s_->deadline = at;
    s_->on_deadline = std::move(on_deadline);
    s_->update_next_due();
}

void machine::schedule_key(picoseconds at, key k, bool down) {
    s_->schedule_key(std::max(at, s_->now), k, down);
}

void machine::schedule_key_at_frame(std::uint64_t frame_number, key k, picoseconds hold) {
    s_->frame_keys.emplace(frame_number, std::make_pair(k, hold));
}

// A step at a time, so that each frame boundary and the deadline happen with the clock at
// their own time: a deadline looks at the machine as it was then.
bool machine::idle_until(picoseconds at) {
    const inside_run guard(s_->running);
    try {
        while (s_->next_due <= at) {
            if (s_->next_due > s_->now) s_->now = s_->next_due;
            s_->process_due();
        }
        if (at > s_->now) s_->now = at;
    } catch (const run_stopped&) {
        return false;
    }
    return true;
}

std::optional<int> machine::run(int (*program)()) {
    const inside_run guard(s_->running);
    try {
        return program();
    } catch (const run_stopped&) {
        return std::nullopt;
    }
}

void machine::request_stop() { s_->stop_requested = true; }

// ---- observation ----

picoseconds machine::now() const { return s_->now; }
std::uint8_t machine::video_mode() const { return s_->mode; }
std::uint64_t machine::frames_completed() const { return s_->frames_completed; }
void machine::dac_entry(std::uint8_t index, std::uint8_t rgb[3]) const {
    for (int i = 0; i < 3; ++i) rgb[i] = s_->colours.entries[3 * index + i];
}
std::uint8_t machine::keyboard_port() const { return s_->keyboard_now().data_port(); }
std::size_t machine::keystrokes_waiting() const { return s_->keyboard_now().keystrokes(); }
picoseconds machine::last_console_write() const { return s_->last_console_write; }
bool machine::keyboard_idle() const { return s_->frame_keys.empty() && s_->keyboard_now().idle(); }
bool machine::interrupts_enabled() const { return s_->interrupts(); }
std::uint8_t machine::cursor_row() const { return s_->cursor.row; }
std::uint8_t machine::cursor_col() const { return s_->cursor.col; }

machine& the_machine() {
    static machine m;
    return m;
}

}  // namespace emu
