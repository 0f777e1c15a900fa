// The emulated PC's three faces, each what one kind of caller may do with it: the
// program's seam drives its ports and services (program_bus), a host sets up, feeds and
// runs it (host_controls), and tests and captures look at it (machine_view). The machine
// (machine.h) is all three; a caller that needs one face takes that one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/emulated/frame.h"
#include "platform/emulated/time.h"

namespace emu {

struct port_fast_state;

// A key as the keyboard sends it: its set-1 make code, E0h-prefixed when extended.
struct key {
    std::uint8_t code = 0;
    bool extended = false;
    bool operator==(const key&) const = default;
};

// Keys with a meaning of their own: Esc ends the page, and its make code is what port 60h
// reads for that. Pause has no make code: the host names it with the code it shares with
// NumLock, marked extended.
constexpr key key_esc{0x01, false};
constexpr key key_pause{0x45, true};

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

// What platform/pc.h becomes on this machine (platform/emulated/seam.cpp forwards it here).
class program_bus {
public:
    virtual std::uint8_t in8(std::uint16_t port) = 0;
    virtual void out8(std::uint16_t port, std::uint8_t value) = 0;
    virtual std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) = 0;
    virtual std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask,
                                     std::uint16_t want) = 0;
    // For the short paths of the port calls (program_ports.h): the clock reached next_due;
    // a DAC entry was completed in a frame that records its changes; their state.
    virtual void reached_next_due() = 0;
    virtual void note_dac_change(int entry) = 0;
    virtual port_fast_state* fast_state() = 0;
    virtual void cli() = 0;
    virtual void sti() = 0;
    virtual void set_video_mode(std::uint8_t mode) = 0;
    virtual void set_dac_block(std::uint16_t first, std::uint16_t count,
                               const std::uint8_t* rgb) = 0;
    virtual void console_write(std::string_view bytes) = 0;
    virtual bool key_available() = 0;
    virtual void delay_ms(std::uint16_t ms) = 0;

protected:
    ~program_bus() = default;
};

// What a host does with the machine: set it up, give it keys, run the program on it.
class host_controls {
public:
    // Power-on: time 0, mode 03h with its default colours and an empty page, the
    // keyboard idle, interrupts enabled, console on the screen, no sinks.
    virtual void reset() = 0;
    virtual void set_console(console_target target) = 0;
    virtual void set_stdout_sink(std::function<void(std::string_view)> sink) = 0;
    // Called with each frame as its last displayed line ends. Without a sink the
    // machine records nothing, which keeps plain headless runs fast.
    virtual void set_frame_sink(std::function<void(const frame&)> sink) = 0;
    // Called once when the clock first reaches `at`; the host may end the run there.
    virtual void set_deadline(picoseconds at, std::function<void()> on_deadline) = 0;
    virtual void schedule_key(picoseconds at, key k, bool down) = 0;
    // Pressed as display frame `frame_number` begins, released `hold` later.
    virtual void schedule_key_at_frame(std::uint64_t frame_number, key k, picoseconds hold) = 0;

    // Runs `program` and returns its exit status, or nothing when the host stopped the run
    // first. The run ends where the program waits on the machine: a frame sink or the
    // deadline calls request_stop(), and once it returns the machine unwinds the program
    // from inside the port access, BIOS call or delay that reached that point, with an
    // exception of the machine's own that only run() and idle_until() catch. The program
    // holds nothing that needs unwinding and never catches (its freestanding build has no
    // exceptions at all; the host's build of it passes them through), and nothing else
    // could leave a poll loop without showing the program a status it never read.
    virtual std::optional<int> run(int (*program)()) = 0;
    // After the program has returned: let the monitor run on, showing what is left.
    // Returns false when a sink stopped it first.
    virtual bool idle_until(picoseconds at) = 0;
    // Ends the run (or the idling) once the current sink or deadline call returns; asked
    // at another time, at the next frame boundary or deadline inside run() or idle_until().
    virtual void request_stop() = 0;

protected:
    ~host_controls() = default;
};

// What tests, captures and a run's ending read off the machine.
class machine_view {
public:
    virtual picoseconds now() const = 0;
    virtual std::uint8_t video_mode() const = 0;
    virtual std::uint64_t frames_completed() const = 0;
    virtual void dac_entry(std::uint8_t index, std::uint8_t rgb[3]) const = 0;
    virtual std::uint8_t keyboard_port() const = 0;      // what port 60h would read
    virtual std::size_t keystrokes_waiting() const = 0;  // in the BIOS buffer
    virtual bool interrupts_enabled() const = 0;
    virtual std::uint8_t cursor_row() const = 0;
    virtual std::uint8_t cursor_col() const = 0;
    // When the program last wrote to the console (screen or standard output alike); -1 when
    // it has not since reset().
    virtual picoseconds last_console_write() const = 0;
    // True when the keyboard will do nothing more by itself: no key event to come (by time
    // or by frame), no byte on its way to the controller, no key repeating.
    virtual bool keyboard_idle() const = 0;
    // Tests: every port access, status poll, BIOS call and double-word move from now on,
    // as it happens. nullptr or reset() stops it.
    virtual void set_bus_log(std::function<void(const bus_event&)> log) = 0;

protected:
    ~machine_view() = default;
};

}  // namespace emu
