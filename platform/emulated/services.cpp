// What the program asks of the machine besides its ports, through platform/pc.h and
// seam.cpp: the interrupt flag, the video BIOS (mode set, DAC block), the keyboard BIOS's
// check for a keystroke, DOS's console and the delay. Each happens at the machine's `now`
// and then costs its time (timing.h).
#include <string>

#include "platform/emulated/machine_state.h"

namespace emu {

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
    if (mode != pc::mode_graphics_320x200 && mode != pc::mode_text_80x25) {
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
    s.last_console_write = s.now;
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
    if (s.mode == pc::mode_text_80x25)
        console_put(video_memory(pc::mode_text_80x25), s.cursor, bytes);
    s.spend(timing::console_char * std::int64_t(bytes.size()));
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
    s_->spend(std::chrono::milliseconds(ms));
}

}  // namespace emu
