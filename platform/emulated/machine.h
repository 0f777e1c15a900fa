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

#include "platform/emulated/machine_roles.h"

namespace emu {

// The one machine behind platform/pc.h, in its three roles (machine_roles.h). Final, so
// that a call through `machine&` (the seam's) goes straight to the member.
class machine final : public program_bus, public host_controls, public machine_view {
public:
    // ---- host_controls ----
    void reset() override;
    void set_console(console_target target) override;
    void set_stdout_sink(std::function<void(std::string_view)> sink) override;
    void set_frame_sink(std::function<void(const frame&)> sink) override;
    void set_deadline(picoseconds at, std::function<void()> on_deadline) override;
    void schedule_key(picoseconds at, key k, bool down) override;
    void schedule_key_at_frame(std::uint64_t frame_number, key k, picoseconds hold) override;
    std::optional<int> run(int (*program)()) override;
    bool idle_until(picoseconds at) override;
    void request_stop() override;

    // ---- machine_view ----
    picoseconds now() const override;
    std::uint8_t video_mode() const override;
    std::uint64_t frames_completed() const override;
    void dac_entry(std::uint8_t index, std::uint8_t rgb[3]) const override;
    std::uint8_t keyboard_port() const override;
    std::size_t keystrokes_waiting() const override;
    bool interrupts_enabled() const override;
    std::uint8_t cursor_row() const override;
    std::uint8_t cursor_col() const override;
    picoseconds last_console_write() const override;
    bool keyboard_idle() const override;
    void set_bus_log(std::function<void(const bus_event&)> log) override;

    // ---- program_bus ----
    std::uint8_t in8(std::uint16_t port) override;
    void out8(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) override;
    std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) override;
    void reached_next_due() override;
    void note_dac_change(int entry) override;
    port_fast_state* fast_state() override;
    void cli() override;
    void sti() override;
    void set_video_mode(std::uint8_t mode) override;
    void set_dac_block(std::uint16_t first, std::uint16_t count, const std::uint8_t* rgb) override;
    void console_write(std::string_view bytes) override;
    bool key_available() override;
    void delay_ms(std::uint16_t ms) override;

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
