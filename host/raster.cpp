// The raster works a line at a time in two passes: first the line's DAC indexes (from
// graphics memory, or from glyph masks and attributes), then their colours. The second
// pass walks the frame's DAC changes once, in order, applying each at the first pixel
// whose dot comes at or after it; a line without changes is one plain table lookup per
// pixel.
#include "host/raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/emulated/timing.h"

namespace host {

namespace {

// The DAC as the beam sees it while it moves through the frame.
class beam_palette {
public:
    explicit beam_palette(const emu::frame& f) : changes_(f.changes) {
        for (int i = 0; i < 256; ++i) set(i, &f.palette[std::size_t(3 * i)]);
    }

    // Applies every change made at or before `dot`.
    void catch_up(std::uint32_t dot) {
        while (next_ < changes_.size() && changes_[next_].dot <= dot) {
            const emu::dac_change& c = changes_[next_++];
            set(c.index, c.rgb);
        }
    }

    std::uint32_t next_change() const {
        return next_ < changes_.size() ? changes_[next_].dot
                                       : std::numeric_limits<std::uint32_t>::max();
    }

    // Colours `count` pixels from their DAC indexes; pixel x was scanned at dot
    // first_dot + x * dots_per_pixel.
    void paint(const std::uint8_t* indexes, std::uint32_t count, std::uint32_t first_dot,
               std::uint32_t dots_per_pixel, std::uint8_t* out) {
        std::uint32_t x = 0;
        catch_up(first_dot);
        while (x < count) {
            std::uint32_t end = count;
            const std::uint32_t due = next_change();
            const std::uint64_t last_dot = first_dot + std::uint64_t(count - 1) * dots_per_pixel;
            if (due <= last_dot)  // the first pixel scanned at or after the change
                end = (due - first_dot + dots_per_pixel - 1) / dots_per_pixel;
            // Four-byte stores are cheaper than three single ones; each overlaps the next
            // pixel, which is written over straight after. The last pixel gets exactly three.
            const std::uint32_t wide_end = std::min(end, count - 1);
            for (; x < wide_end; ++x) std::memcpy(out + 3 * x, &rgb_[indexes[x]], 4);
            if (x < end) {
                std::memcpy(out + 3 * x, &rgb_[indexes[x]], 3);
                ++x;
            }
            if (x < count) catch_up(first_dot + x * dots_per_pixel);
        }
    }

private:
    void set(int index, const std::uint8_t* six_bit) {
        const std::uint8_t bytes[4] = {dac_to_8bit(six_bit[0]), dac_to_8bit(six_bit[1]),
                                       dac_to_8bit(six_bit[2]), 0};
        std::memcpy(&rgb_[index], bytes, 4);
    }

    const std::vector<emu::dac_change>& changes_;
    std::size_t next_ = 0;
    std::array<std::uint32_t, 256> rgb_{};  // red, green, blue, 0 in memory order
};

std::uint32_t line_length(const emu::frame& f, const emu::timing::crt_mode& m) {
    return f.dots_per_line ? f.dots_per_line : m.dots_per_line();
}

void raster_13h(const emu::frame& f, image& out) {
    constexpr std::uint32_t w = 320, h = 200;
    const std::uint32_t dpl = line_length(f, emu::timing::mode_13h);
    beam_palette dac(f);
    std::uint8_t indexes[w];
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = f.memory.data() + w * y;
        for (std::uint32_t x = 0; x < w; ++x) indexes[x] = row[x] & f.pel_mask;
        // Each row is scanned twice, on lines 2y and 2y + 1, and each pixel is two dots
        // wide; its colour is the one of its first dot.
        dac.paint(indexes, w, 2 * y * dpl, 2, out.rgb.data() + 3 * w * y);
    }
}

// spread[m]: byte i is FFh where bit i of m is set (bytes in memory order, which is dot
// order on this little-endian host).
constexpr std::uint64_t ones = 0x0101010101010101;
constexpr auto spread = [] {
    std::array<std::uint64_t, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int i = 0; i < 8; ++i)
            if (m & (1 << i)) t[std::size_t(m)] |= std::uint64_t(0xFF) << (8 * i);
    return t;
}();
static_assert(std::endian::native == std::endian::little, "spread is in little-endian byte order");

void raster_03h(const emu::frame& f, const font& glyphs, image& out) {
    constexpr std::uint32_t cols = 80, rows = 25, cell_w = 9, cell_h = 16;
    constexpr std::uint32_t w = cols * cell_w, h = rows * cell_h;
    const std::uint32_t dpl = line_length(f, emu::timing::mode_03h);
    const emu::text_state& t = f.text;
    const auto& cells = glyphs.cells[t.line_graphics ? 1 : 0];

    std::uint8_t dac_of[16];
    for (int a = 0; a < 16; ++a) dac_of[a] = t.attribute_palette[std::size_t(a)] & f.pel_mask;
    const std::uint8_t background_bits = t.blink_enabled ? 0x07 : 0x0F;
    const bool hide_blinking = t.blink_enabled && !t.blink_on;

    beam_palette dac(f);
    std::uint8_t indexes[w];
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t row = y / cell_h, line = y % cell_h;
        const std::uint8_t* cell = f.memory.data() + 2 * cols * row;
        const bool cursor_line = t.cursor_on && t.cursor_row == row &&
                                 line >= t.cursor_start && line <= t.cursor_end;
        std::uint8_t* dst = indexes;
        for (std::uint32_t col = 0; col < cols; ++col, cell += 2, dst += cell_w) {
            const std::uint8_t code = cell[0], attr = cell[1];
            const std::uint8_t fg = dac_of[attr & 0x0F];
            const std::uint8_t bg = dac_of[(attr >> 4) & background_bits];
            std::uint16_t dots = cells[code][line];
            if (hide_blinking && (attr & 0x80)) dots = 0;
            if (cursor_line && t.cursor_col == col) dots = 0x1FF;
            // Eight dots at once: a byte mask per dot picks foreground or background.
            const std::uint64_t pick = spread[dots & 0xFF];
            const std::uint64_t eight = (fg * ones & pick) | (bg * ones & ~pick);
            std::memcpy(dst, &eight, 8);
            dst[8] = dots & 0x100 ? fg : bg;
        }
        dac.paint(indexes, w, y * dpl, 1, out.rgb.data() + 3 * w * y);
    }
}

}  // namespace

bool rasterize(const emu::frame& f, const font& glyphs, image& out) {
    std::uint32_t w = 0, h = 0;
    std::size_t memory_needed = 0;
    if (f.mode == 0x13) w = 320, h = 200, memory_needed = 64000;
    else if (f.mode == 0x03) w = 720, h = 400, memory_needed = 4000;
    if (w == 0 || f.memory.size() < memory_needed) {
        out.width = out.height = 0;
        out.rgb.clear();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgb.resize(std::size_t(w) * h * 3);
    if (f.mode == 0x13) raster_13h(f, out);
    else raster_03h(f, glyphs, out);
    return true;
}

}  // namespace host
