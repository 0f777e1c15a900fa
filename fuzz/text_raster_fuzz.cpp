// Fuzzes the text-mode raster: arbitrary video memory (characters and attributes), glyphs,
// attribute palette, blink and line-graphics settings, cursor, PEL mask, DAC and DAC
// changes during the frame, each picture checked pixel by pixel against a model of one
// cell at a time.
//
// The model is the monitor as its header describes it, written as plainly as possible:
// dot (x, y) belongs to cell (x / 9, y / 16) and its line y % 16; the glyph's bit 7 is the
// leftmost dot, the ninth dot repeats the eighth for C0h-DFh when line graphics are on and
// is background otherwise; a blinking character hides while blink is on and the phase is
// off; the cursor fills its lines; the attribute's colour goes through the attribute
// palette and the PEL mask to a DAC entry, whose colour is the one it held when the dot
// was scanned (dot y * dots_per_line + x; every change at or before that dot counts).
//
// Input: a header (settings, glyph seed, change count), then the 4000 bytes of video
// memory, the DAC and the changes; whatever runs out reads as zeros.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/byte_reader.h"
#include "fuzz/report.h"
#include "monitor/font.h"
#include "monitor/raster.h"

using fuzz::fail;

namespace {

constexpr std::uint32_t cols = 80, rows = 25, cell_w = 9, cell_h = 16;
constexpr std::uint32_t width = cols * cell_w, height = rows * cell_h;

FUZZ_MODEL monitor::glyph_rows glyphs_from(std::uint32_t seed) {
    monitor::glyph_rows g{};
    for (std::size_t c = 0; c < 256; ++c)
        for (std::size_t line = 0; line < 16; ++line) {
            seed = seed * 1664525u + 1013904223u;
            g[c][line] = std::uint8_t(seed >> 24);
        }
    return g;
}

FUZZ_MODEL bool glyph_dot(const monitor::glyph_rows& g, const emu::frame& f, std::uint8_t code,
                          std::uint32_t line, std::uint32_t dx) {
    if (dx < 8) return (g[code][line] >> (7 - dx)) & 1;
    return f.text.line_graphics && code >= 0xC0 && code <= 0xDF && (g[code][line] & 1);
}

// The DAC entry of dot (x, y).
FUZZ_MODEL std::uint8_t model_index(const monitor::glyph_rows& g, const emu::frame& f,
                                    std::uint32_t x, std::uint32_t y) {
    const std::uint32_t col = x / cell_w, row = y / cell_h, line = y % cell_h;
    const std::uint8_t code = f.memory[2 * (row * cols + col)];
    const std::uint8_t attr = f.memory[2 * (row * cols + col) + 1];
    const emu::text_state& t = f.text;
    bool on = glyph_dot(g, f, code, line, x % cell_w);
    if (t.blink_enabled && !t.blink_on && (attr & 0x80)) on = false;
    if (t.cursor_on && row == t.cursor_row && col == t.cursor_col && line >= t.cursor_start &&
        line <= t.cursor_end)
        on = true;
    const std::uint8_t colour = on ? attr & 0x0F : (t.blink_enabled ? (attr >> 4) & 7 : attr >> 4);
    return t.attribute_palette[colour] & f.pel_mask;
}

// The DAC's six bits, the top two repeated below them.
FUZZ_MODEL std::uint8_t eight_bit(std::uint8_t six) {
    six &= 0x3F;
    return std::uint8_t(six << 2 | six >> 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::byte_reader in(data, size);
    emu::frame f;
    f.mode = pc::mode_text_80x25;
    const std::uint8_t settings = in.u8();
    f.text.blink_enabled = settings & 1;
    f.text.blink_on = settings & 2;
    f.text.line_graphics = settings & 4;
    f.text.cursor_on = settings & 8;
    f.pel_mask = (settings & 16) ? in.u8() : 0xFF;
    f.dots_per_line = (settings & 32) ? 720 + in.u8() : 900;  // a line is at least its dots
    f.text.cursor_row = in.u8() % 32;  // rows past 24 have no cell: no cursor
    f.text.cursor_col = in.u8() % 96;
    f.text.cursor_start = in.u8() % 20;
    f.text.cursor_end = in.u8() % 20;
    for (std::uint8_t& p : f.text.attribute_palette) p = in.u8();
    const std::uint32_t glyph_seed = std::uint32_t(in.u16()) << 16 | in.u16();
    const std::uint32_t change_count = in.u8() % 64;

    f.memory.resize(2 * cols * rows);
    for (std::uint8_t& b : f.memory) b = in.u8();
    // The DAC: a fuzzed start for the first entries and a fixed spread for the rest, so
    // that different entries mostly differ in colour.
    for (std::size_t i = 0; i < f.palette.size(); ++i)
        f.palette[i] = i < 48 ? in.u8() : std::uint8_t((i * 37) & 0x3F);
    std::uint32_t dot = 0;
    for (std::uint32_t i = 0; i < change_count; ++i) {
        emu::dac_change c;
        dot += in.u16() * 8u;  // in order of time, sometimes several at one dot
        c.dot = dot;
        c.index = in.u8();
        for (std::uint8_t& v : c.rgb) v = in.u8();
        f.changes.push_back(c);
    }

    const monitor::glyph_rows g = glyphs_from(glyph_seed);
    const monitor::font font = monitor::font_from_rows(g);
    monitor::image out;
    if (!monitor::rasterize(f, font, out)) fail("a text frame with 4000 bytes was refused");
    if (out.width != width || out.height != height || out.rgb.size() != 3u * width * height)
        fail("picture is %ux%u with %zu bytes", out.width, out.height, out.rgb.size());

    // The model walks the frame's dots in order, applying each change as the beam meets it.
    std::uint8_t dac[768];
    std::memcpy(dac, f.palette.data(), sizeof dac);
    std::size_t next = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t at = y * f.dots_per_line + x;
            while (next < f.changes.size() && f.changes[next].dot <= at) {
                std::memcpy(&dac[3 * f.changes[next].index], f.changes[next].rgb, 3);
                ++next;
            }
            const std::uint8_t index = model_index(g, f, x, y);
            const std::uint8_t* got = &out.rgb[3 * (std::size_t(y) * width + x)];
            for (int k = 0; k < 3; ++k)
                if (got[k] != eight_bit(dac[3 * index + k]))
                    fail(
                        "dot (%u, %u) of cell (%u, %u): channel %d is %u, the model says %u "
                        "(DAC entry %u)",
                        x, y, x / cell_w, y / cell_h, k, got[k], eight_bit(dac[3 * index + k]),
                        index);
        }
    return 0;
}
