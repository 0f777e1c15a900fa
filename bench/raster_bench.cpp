// Host time to turn one emulated frame into pixels. The window and the recorders do this
// up to 70 times a second on top of emulating; the target is under 1 ms for a text frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gfx/gfx.h"
#include "host/capture/png_writer.h"
#include "host/run/font_file.h"
#include "intro/page.h"
#include "monitor/live_raster.h"
#include "monitor/raster.h"
#include "monitor/scaler.h"
#include "platform/emulated/machine.h"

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
    f.mode = pc::mode_text_80x25;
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
    f.mode = pc::mode_graphics_320x200;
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

// The page as the intro prints it, in a frame of the emulated PC's.
emu::frame page_frame() {
    emu::machine& m = emu::the_machine();
    m.reset();
    gfx::set_text_mode();
    intro::print_page();
    emu::frame kept;
    m.set_frame_sink([&](const emu::frame& f) { kept = f; });
    m.idle_until(m.now() + std::chrono::milliseconds(40));
    m.set_frame_sink(nullptr);
    return kept;
}

// The copper bar's frame: entry 0 rewritten in the blanking of 127 lines from `first`.
void add_bar(emu::frame& f, std::uint32_t first) {
    f.changes.clear();
    for (std::uint32_t level = 0; level < 127; ++level) {
        const auto l = std::uint8_t(level < 64 ? level : 126 - level);
        f.changes.push_back({(first + level) * 900 + 730, 0, {l, 0, l}});
    }
}

// What a copper frame costs the window at 1280 x 960: the live raster brought from one
// position of the bar to the next, and the box rows made from the changed picture rows
// painted again, as the window paints them.
void window_copper_frame(benchmark::State& state) {
    const monitor::font* glyphs = console_font(state);
    if (!glyphs) return;
    emu::frame a = page_frame(), b = a;
    add_bar(a, 150);
    add_bar(b, 153);
    monitor::live_raster live;
    monitor::scaler scaler;
    scaler.prepare(720, 400, 1280, 960, monitor::scale_filter::sharp);
    std::vector<std::uint32_t> box(1280 * 960);
    std::uint64_t rows = 0;
    for (auto _ : state) {
        live.update(a, *glyphs);
        live.update(b, *glyphs);
        int previous = -2;
        for (int y = 0; y < 960; ++y) {
            const monitor::scale_tap& t = scaler.rows().tap(y);
            if (live.changed()[std::size_t(t.first)].empty() &&
                live.changed()[std::size_t(t.second)].empty())
                continue;
            std::uint32_t* out = &box[std::size_t(y) * 1280];
            scaler.paint_row(live.picture(), y, 0, 1279, monitor::pixel_layout{}, out,
                             previous == y - 1 ? out - 1280 : nullptr);
            previous = y;
            ++rows;
        }
        benchmark::DoNotOptimize(box.data());
        benchmark::ClobberMemory();
    }
    state.counters["box_rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(window_copper_frame)->Unit(benchmark::kMicrosecond);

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
