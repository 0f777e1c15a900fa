// The emulated PC as the host sees it: the one machine behind platform/pc.h.
//
// It is deterministic and knows nothing of windows, files or wall-clock time. Its
// clock advances only when the program waits on it (port accesses, BIOS calls,
// delays); the host watches it through a frame sink and drives it with key events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/emulated/frame.h"

namespace emu {

struct port_fast_state;

// A key as the keyboard sends it: its set-1 make code, E0h-prefixed when extended.
struct key {
    std::uint8_t code = 0;
    bool extended = false;
};

enum class console_target {
    screen,      // DOS console on the screen: the BIOS teletype into text memory
    redirected,  // standard output redirected: the bytes go to the stdout sink, LF as CR LF
                 // (not named stdout, which a C library may define as a macro)
};

// One thing the program did on the machine, for tests that check what it did and in what
// order. A poll of Input Status #1 is one event however many reads it stands for.
struct bus_event {
    enum class kind : std::uint8_t {
        in,      // a port read: port, value
        out,     // a port write: port, value (the BIOS's own writes included)
        poll,    // in8_until / in16_until on 3DAh: port, mask, want, value = the last read
        bios,    // a BIOS call: port = interrupt (10h, 16h), value = AX
        fill32,  // far_fill32: dst, dwords, pattern
        copy32,  // far_copy32: dst, src, dwords
    };
    kind what = kind::in;
    picoseconds at{};  // the clock when it happened (a poll: at its last read)
    std::uint16_t port = 0;
    std::uint16_t value = 0;
    std::uint16_t mask = 0, want = 0;
    std::uint16_t dst_segment = 0, dst_offset = 0, src_segment = 0, src_offset = 0;
    std::uint16_t dwords = 0;
    std::uint32_t pattern = 0;
};

class machine {
public:
    // Power-on: time 0, mode 03h with its default colours and an empty page, the
    // keyboard idle, interrupts enabled, console on the screen, no sinks.
    void reset();

    // ---- host side ----
    void set_console(console_target target);
    void set_stdout_sink(std::function<void(std::string_view)> sink);
    // Called with each frame as its last displayed line ends. Without a sink the
    // machine records nothing, which keeps plain headless runs fast.
    void set_frame_sink(std::function<void(const frame&)> sink);
    // Called once when the clock first reaches `at`; the host may end the run there.
    void set_deadline(picoseconds at, std::function<void()> on_deadline);
    void schedule_key(picoseconds at, key k, bool down);
    // Pressed as display frame `frame_number` begins, released `hold` later.
    void schedule_key_at_frame(std::uint64_t frame_number, key k, picoseconds hold);
    // After the program has returned: let the monitor run on, showing what is left.
    // Returns false when a sink stopped it first.
    bool idle_until(picoseconds at);
    // Tests: every port access, status poll, BIOS call and double-word move from now on,
    // as it happens. nullptr or reset() stops it.
    void set_bus_log(std::function<void(const bus_event&)> log);

    // ---- running the program ----
    // Runs `program` and returns its exit status, or nothing when the host stopped the run
    // first. The run ends where the program waits on the machine: a frame sink or the
    // deadline calls request_stop(), and once it returns the machine unwinds the program
    // from inside the port access, BIOS call or delay that reached that point, with an
    // exception of the machine's own that only run() and idle_until() catch. The program
    // holds nothing that needs unwinding and never catches (its freestanding build has no
    // exceptions at all; the host's build of it passes them through), and nothing else
    // could leave a poll loop without showing the program a status it never read.
    std::optional<int> run(int (*program)());
    // Ends the run (or the idling) once the current sink or deadline call returns; asked
    // at another time, at the next frame boundary or deadline inside run() or idle_until().
    void request_stop();

    // ---- observation (tests, screenshots) ----
    picoseconds now() const;
    std::uint8_t video_mode() const;
    std::uint64_t frames_completed() const;
    void dac_entry(std::uint8_t index, std::uint8_t rgb[3]) const;
    std::uint8_t keyboard_port() const;      // what port 60h would read
    std::size_t keystrokes_waiting() const;  // in the BIOS buffer
    bool interrupts_enabled() const;
    std::uint8_t cursor_row() const;
    std::uint8_t cursor_col() const;
    // When the program last wrote to the console (screen or standard output alike); -1 when
    // it has not since reset().
    picoseconds last_console_write() const;
    // True when the keyboard will do nothing more by itself: no key event to come (by time
    // or by frame), no byte on its way to the controller, no key repeating.
    bool keyboard_idle() const;

    // ---- program side (platform/emulated/seam.cpp forwards platform/pc.h here) ----
    std::uint8_t in8(std::uint16_t port);
    void out8(std::uint16_t port, std::uint8_t value);
    std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want);
    std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want);
    // For the short paths of the port calls (program_ports.h): the clock reached next_due;
    // a DAC entry was completed in a frame that records its changes; their state.
    void catch_up();
    void note_dac_change(int entry);
    port_fast_state* fast_state();
    void cli();
    void sti();
    void set_video_mode(std::uint8_t mode);
    void set_dac_block(std::uint16_t first, std::uint16_t count, const std::uint8_t* rgb);
    void console_write(std::string_view bytes);
    bool key_available();
    void delay_ms(std::uint16_t ms);

    struct state;  // devices and clock: platform/emulated/machine.cpp
    machine();
    ~machine();
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

private:
    state* s_;
};

// The machine that platform/pc.h talks to.
machine& the_machine();

}  // namespace emu
