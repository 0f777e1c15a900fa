// Host time to turn one emulated frame into pixels. The window and the recorders do this
// up to 70 times a second on top of emulating; the target is under 1 ms for a text frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/capture/png_writer.h"
#include "host/run/font_file.h"
#include "monitor/raster.h"

namespace {

const monitor::font* console_font(benchmark::State& state) {
    static const monitor::font_load loaded = host::load_default_font(host::program_dir());
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return nullptr;
    }
    return &loaded.value;
}

emu::frame busy_text_frame() {
    emu::frame f;
    f.mode = 0x03;
    f.dots_per_line = 900;
    for (int i = 0; i < 768; ++i) f.palette[std::size_t(i)] = std::uint8_t(i * 5 % 64);
    f.text.attribute_palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    f.memory.resize(4000);
    std::srand(1);
    for (std::size_t i = 0; i < 4000; ++i) f.memory[i] = std::uint8_t(std::rand());
    return f;
}

// A copper bar's worth of DAC writes: entry 0 rewritten in the blanking of every line,
// plus one write in the middle of each of the bar's lines.
void add_copper(emu::frame& f, std::uint32_t lines) {
    const std::uint32_t dpl = f.dots_per_line;
    for (std::uint32_t y = 0; y < lines; ++y) {
        const std::uint8_t level = std::uint8_t(y % 64);
        f.changes.push_back({y * dpl + dpl / 2, 0, {level, 0, level}});
        f.changes.push_back({y * dpl + dpl - 20, 0, {level, 0, std::uint8_t(63 - level)}});
    }
}

emu::frame busy_graphics_frame() {
    emu::frame f;
    f.mode = 0x13;
    f.dots_per_line = 800;
    for (int i = 0; i < 768; ++i) f.palette[std::size_t(i)] = std::uint8_t(i * 3 % 64);
    f.memory.resize(64000);
    std::srand(2);
    for (std::size_t i = 0; i < 64000; ++i) f.memory[i] = std::uint8_t(std::rand());
    return f;
}

void run(benchmark::State& state, const emu::frame& f, const monitor::font& glyphs) {
    monitor::image img;
    for (auto _ : state) {
        monitor::rasterize(f, glyphs, img);
        benchmark::DoNotOptimize(img.rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void text_frame(benchmark::State& state) {
    if (const monitor::font* glyphs = console_font(state)) run(state, busy_text_frame(), *glyphs);
}
BENCHMARK(text_frame)->Unit(benchmark::kMicrosecond);

void text_frame_copper(benchmark::State& state) {
    emu::frame f = busy_text_frame();
    add_copper(f, 400);
    if (const monitor::font* glyphs = console_font(state)) run(state, f, *glyphs);
}
BENCHMARK(text_frame_copper)->Unit(benchmark::kMicrosecond);

void graphics_frame(benchmark::State& state) {
    if (const monitor::font* glyphs = console_font(state))
        run(state, busy_graphics_frame(), *glyphs);
}
BENCHMARK(graphics_frame)->Unit(benchmark::kMicrosecond);

void graphics_frame_changes(benchmark::State& state) {
    emu::frame f = busy_graphics_frame();
    add_copper(f, 400);
    if (const monitor::font* glyphs = console_font(state)) run(state, f, *glyphs);
}
BENCHMARK(graphics_frame_changes)->Unit(benchmark::kMicrosecond);

// A text-mode screenshot, the largest picture written.
void png_text_screenshot(benchmark::State& state) {
    const monitor::font* glyphs = console_font(state);
    if (!glyphs) return;
    monitor::image img;
    monitor::rasterize(busy_text_frame(), *glyphs, img);
    const std::string path = "/tmp/raster_bench_" + std::to_string(::getpid()) + ".png";
    for (auto _ : state) {
        const host::write_result r = host::write_png(img, path);
        if (!r) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
}
BENCHMARK(png_text_screenshot)->Unit(benchmark::kMillisecond);

}  // namespace
