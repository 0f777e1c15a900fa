#include "intro/copper_bar.h"

#include <cmath>

#include "platform/pc.h"
#include "platform/ports.h"

namespace intro {

std::uint16_t bar_table[128];
std::uint16_t bar_phase = 0;
const std::uint8_t bar_colour[3] = {1, 0, 1};

namespace {
using namespace pc::ports;
constexpr std::uint8_t esc_make_code = 0x01;

constexpr std::uint16_t retrace_bit = status_retrace;
constexpr std::uint16_t blank_bit = status_blanking;  // no pixels shown: horizontal or vertical

void wait_while_blanking() { pc::in16_until(input_status_1, blank_bit, 0); }
void wait_while_displaying() { pc::in16_until(input_status_1, blank_bit, blank_bit); }

void set_entry_0(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    pc::out8(dac_write_index, 0);
    pc::out8(dac_data, r);
    pc::out8(dac_data, g);
    pc::out8(dac_data, b);
}

// One line of the bar: the colour is ready before blanking begins, so that only the four
// port writes fall into the blanking interval.
void bar_line(std::uint8_t level) {
    const std::uint8_t r = std::uint8_t(bar_colour[0] * level);
    const std::uint8_t g = std::uint8_t(bar_colour[1] * level);
    const std::uint8_t b = std::uint8_t(bar_colour[2] * level);
    wait_while_displaying();
    set_entry_0(r, g, b);
    wait_while_blanking();
}
}  // namespace

void fill_bar_table() {
    // One sine period over 128 frames; the step is the double nearest pi / 64.
    constexpr double step = 0.04908738521234052;
    for (int i = 0; i < 128; ++i) {
        const double product = (std::sin(i * step) + 1) * 125.0f;
        bar_table[i] = std::uint16_t(int(product));
    }
}

void copper_frame() {
    pc::disable_interrupts();
    pc::in16_until(input_status_1, retrace_bit, retrace_bit);  // a retrace begins
    pc::in16_until(input_status_1, retrace_bit, 0);            // and ends
    // Skip T + 1 starts of blanking: the first runs through the blanking after the
    // retrace and the first displayed line.
    const std::uint16_t skip = bar_table[bar_phase % 128];
    for (std::uint16_t line = 0; line <= skip; ++line) {
        wait_while_blanking();
        wait_while_displaying();
    }
    for (int level = 0; level <= 63; ++level) bar_line(std::uint8_t(level));
    for (int level = 63; level >= 1; --level) bar_line(std::uint8_t(level));
    set_entry_0(0, 0, 0);  // at once, without waiting for blanking
    ++bar_phase;
    pc::enable_interrupts();
}

int run_copper_bar() {
    fill_bar_table();
    while (true) {
        copper_frame();
        if (pc::in8(keyboard_data) == esc_make_code) break;
    }
    return 0;
}

}  // namespace intro
