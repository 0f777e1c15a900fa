// Host time per emulated frame for the kinds of frame the intro makes. A 70 Hz frame
// lasts 14.27 ms; the target is at least 1000 times faster than that, under 14 us.
#include <benchmark/benchmark.h>

#include "gfx/gfx.h"
#include "intro/copper_bar.h"
#include "platform/emulated/machine.h"
#include "platform/pc.h"
#include "platform/ports.h"

namespace {

// The graphics phase's work per presented region: a retrace wait, the sky's 320 x 97
// copy, and a clear of the whole off-screen buffer.
void graphics_frame(benchmark::State& state) {
    emu::the_machine().reset();
    gfx::set_graphics_mode();
    gfx::set_draw_target(gfx::offscreen_buffer);
    for (auto _ : state) {
        gfx::show_rect_synced(0, 0, 320, 97);
        gfx::clear_target(0);
    }
    state.counters["emulated_frames"] = double(emu::the_machine().frames_completed());
}
BENCHMARK(graphics_frame);

// The text phase's work per frame: a retrace wait, 250 blanking starts counted line by
// line, then 127 lines with a colour written into each line's blanking.
void polled_frame(benchmark::State& state) {
    emu::the_machine().reset();
    gfx::set_text_mode();
    using namespace pc::ports;
    for (auto _ : state) {
        pc::disable_interrupts();
        pc::in16_until(input_status_1, status_retrace, status_retrace);
        pc::in16_until(input_status_1, status_retrace, 0x00);
        for (int line = 0; line <= 250; ++line) {
            pc::in16_until(input_status_1, status_blanking, 0x00);
            pc::in16_until(input_status_1, status_blanking, status_blanking);
        }
        for (int level = 0; level < 127; ++level) {
            pc::in16_until(input_status_1, status_blanking, status_blanking);
            pc::out8(dac_write_index, 0);
            pc::out8(dac_data, std::uint8_t(level / 2));
            pc::out8(dac_data, 0);
            pc::out8(dac_data, std::uint8_t(level / 2));
            pc::in16_until(input_status_1, status_blanking, 0x00);
        }
        pc::out8(dac_write_index, 0);
        for (int i = 0; i < 3; ++i) pc::out8(dac_data, 0);
        pc::enable_interrupts();
    }
}
BENCHMARK(polled_frame);

// The text page's frames as the intro makes them, the bar at every height in turn (128
// frames a sweep): the headless run's copper frame.
void copper_frame(benchmark::State& state) {
    emu::the_machine().reset();
    gfx::set_text_mode();
    intro::fill_bar_table();
    for (auto _ : state) intro::copper_frame();
}
BENCHMARK(copper_frame);

}  // namespace
