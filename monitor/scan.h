// What the raster and the live raster share: a frame's lines as DAC indexes (from
// graphics memory, or from glyph masks and attributes) and those indexes as colours. The
// colours come from walking the frame's DAC changes once, in order, applying each at the
// first pixel whose dot comes at or after it; a line without changes is one plain table
// lookup per pixel. Internal to the monitor.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "monitor/font.h"
#include "monitor/raster.h"
#include "platform/emulated/frame.h"
#include "platform/emulated/timing.h"

namespace monitor::scan {

// What a DAC entry becomes in the picture: three bytes in memory order for RGB images (a
// fourth, zero, lets them be stored four at a time), or one 0x00RRGGBB word when packed.
template <bool packed>
std::uint32_t colour_word(const std::uint8_t* six_bit) {
    const std::uint8_t r = dac_to_8bit(six_bit[0]), g = dac_to_8bit(six_bit[1]),
                       b = dac_to_8bit(six_bit[2]);
    if constexpr (packed) {
        return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
    } else {
        const std::uint8_t bytes[4] = {r, g, b, 0};
        std::uint32_t w;
        std::memcpy(&w, bytes, 4);
        return w;
    }
}

// The DAC as the beam sees it while it moves through the frame.
template <bool packed>
class beam_palette {
public:
    using pixel = std::conditional_t<packed, std::uint32_t, std::uint8_t>;  // what `out` points to

    explicit beam_palette(const emu::frame& f) : changes_(f.changes) {
        for (int i = 0; i < 256; ++i)
            colour_[std::size_t(i)] = colour_word<packed>(&f.palette[std::size_t(3 * i)]);
    }

    // Applies every change made at or before `dot`.
    void catch_up(std::uint32_t dot) {
        while (next_ < changes_.size() && changes_[next_].dot <= dot) {
            const emu::dac_change& c = changes_[next_++];
            colour_[c.index] = colour_word<packed>(c.rgb);
        }
    }

    // The colour of DAC entry i as of the last dot caught up with.
    std::uint32_t colour(std::uint8_t i) const { return colour_[i]; }

    std::uint32_t next_change() const {
        return next_ < changes_.size() ? changes_[next_].dot
                                       : std::numeric_limits<std::uint32_t>::max();
    }

    // Colours `count` pixels from their DAC indexes; pixel x was scanned at dot
    // first_dot + x * dots_per_pixel. Calls go forward through the frame.
    void paint(const std::uint8_t* indexes, std::uint32_t count, std::uint32_t first_dot,
               std::uint32_t dots_per_pixel, pixel* out) {
        std::uint32_t x = 0;
        catch_up(first_dot);
        while (x < count) {
            std::uint32_t end = count;
            const std::uint32_t due = next_change();
            const std::uint64_t last_dot = first_dot + std::uint64_t(count - 1) * dots_per_pixel;
            if (due <= last_dot)  // the first pixel scanned at or after the change
                end = (due - first_dot + dots_per_pixel - 1) / dots_per_pixel;
            if constexpr (packed) {
                for (; x < end; ++x) out[x] = colour_[indexes[x]];
            } else {
                // Four-byte stores are cheaper than three single ones; each overlaps the
                // next pixel, which is written over straight after. The last pixel gets
                // exactly three.
                const std::uint32_t wide_end = std::min(end, count - 1);
                for (; x < wide_end; ++x) std::memcpy(out + 3 * x, &colour_[indexes[x]], 4);
                if (x < end) {
                    std::memcpy(out + 3 * x, &colour_[indexes[x]], 3);
                    ++x;
                }
            }
            if (x < count) catch_up(first_dot + x * dots_per_pixel);
        }
    }

private:
    const std::vector<emu::dac_change>& changes_;
    std::size_t next_ = 0;
    std::array<std::uint32_t, 256> colour_{};
};

inline std::uint32_t line_length(const emu::frame& f, const emu::timing::crt_mode& m) {
    return f.dots_per_line ? f.dots_per_line : m.dots_per_line();
}

// ---- mode 13h -------------------------------------------------------------------------

inline constexpr std::uint32_t graphics_w = 320, graphics_h = 200;

// Each row is scanned twice, on lines 2y and 2y + 1, and each pixel is two dots wide; its
// colour is the one of its first dot.
inline std::uint32_t graphics_row_dot(std::uint32_t y, std::uint32_t dpl) { return 2 * y * dpl; }

inline void graphics_indexes(const emu::frame& f, std::uint32_t y, std::uint32_t first,
                             std::uint32_t count, std::uint8_t* out) {
    const std::uint8_t* row = f.memory.data() + graphics_w * y + first;
    for (std::uint32_t x = 0; x < count; ++x) out[x] = row[x] & f.pel_mask;
}

template <bool packed>
void raster_13h(const emu::frame& f, typename beam_palette<packed>::pixel* out) {
    const std::uint32_t dpl = line_length(f, emu::timing::mode_13h);
    constexpr std::uint32_t step = packed ? graphics_w : 3 * graphics_w;
    beam_palette<packed> dac(f);
    std::uint8_t indexes[graphics_w];
    for (std::uint32_t y = 0; y < graphics_h; ++y, out += step) {
        graphics_indexes(f, y, 0, graphics_w, indexes);
        dac.paint(indexes, graphics_w, graphics_row_dot(y, dpl), 2, out);
    }
}

// ---- mode 03h -------------------------------------------------------------------------

inline constexpr std::uint32_t text_cols = 80, text_rows = 25, cell_w = 9, cell_h = 16;
inline constexpr std::uint32_t text_w = text_cols * cell_w, text_h = text_rows * cell_h;

// spread[m]: byte i is FFh where bit i of m is set (bytes in memory order, which is dot
// order on this little-endian host).
inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr auto spread = [] {
    std::array<std::uint64_t, 256> t{};
    for (int m = 0; m < 256; ++m)
        for (int i = 0; i < 8; ++i)
            if (m & (1 << i)) t[std::size_t(m)] |= std::uint64_t(0xFF) << (8 * i);
    return t;
}();
static_assert(std::endian::native == std::endian::little, "spread is in little-endian byte order");

// The DAC indexes of a text line: glyph dots in the attribute's colours, through the
// attribute palette and the PEL mask.
class text_indexes {
public:
    text_indexes(const emu::frame& f, const font& glyphs)
        : f_(f), cells_(glyphs.cells[f.text.line_graphics ? 1 : 0]) {
        const emu::text_state& t = f.text;
        for (int a = 0; a < 16; ++a) dac_of_[a] = t.attribute_palette[std::size_t(a)] & f.pel_mask;
        background_bits_ = t.blink_enabled ? 0x07 : 0x0F;
        hide_blinking_ = t.blink_enabled && !t.blink_on;
    }

    void line(std::uint32_t y, std::uint8_t* out) const {
        // Locals throughout: the byte stores below could alias any member, which would
        // have them all read again for every cell.
        const emu::text_state& t = f_.text;
        const std::uint32_t row = y / cell_h, line = y % cell_h;
        const std::uint8_t* cell = f_.memory.data() + 2 * text_cols * row;
        const bool cursor_line =
            t.cursor_on && t.cursor_row == row && line >= t.cursor_start && line <= t.cursor_end;
        const std::uint32_t cursor_col = cursor_line ? t.cursor_col : text_cols;  // none when off
        std::uint8_t dac_of[16];
        std::memcpy(dac_of, dac_of_, sizeof dac_of);
        const std::uint8_t background_bits = background_bits_;
        const bool hide_blinking = hide_blinking_;
        const auto& cells = cells_;
        std::uint8_t* dst = out;
        for (std::uint32_t col = 0; col < text_cols; ++col, cell += 2, dst += cell_w) {
            const std::uint8_t code = cell[0], attr = cell[1];
            const std::uint8_t fg = dac_of[attr & 0x0F];
            const std::uint8_t bg = dac_of[(attr >> 4) & background_bits];
            std::uint16_t dots = cells[code][line];
            if (hide_blinking && (attr & 0x80)) dots = 0;
            if (cursor_col == col) dots = 0x1FF;
            // Eight dots at once: a byte mask per dot picks foreground or background.
            const std::uint64_t pick = spread[dots & 0xFF];
            const std::uint64_t eight = (fg * ones & pick) | (bg * ones & ~pick);
            std::memcpy(dst, &eight, 8);
            dst[8] = dots & 0x100 ? fg : bg;
        }
    }

private:
    const emu::frame& f_;
    const std::array<std::array<std::uint16_t, 16>, 256>& cells_;
    std::uint8_t dac_of_[16];
    std::uint8_t background_bits_;
    bool hide_blinking_;
};

template <bool packed>
void raster_03h(const emu::frame& f, const font& glyphs,
                typename beam_palette<packed>::pixel* out) {
    const std::uint32_t dpl = line_length(f, emu::timing::mode_03h);
    constexpr std::uint32_t step = packed ? text_w : 3 * text_w;
    const text_indexes source(f, glyphs);
    beam_palette<packed> dac(f);
    std::uint8_t indexes[text_w];
    for (std::uint32_t y = 0; y < text_h; ++y, out += step) {
        source.line(y, indexes);
        dac.paint(indexes, text_w, y * dpl, 1, out);
    }
}

// The picture's size for the frame's mode, or 0 x 0 for a frame that cannot be drawn.
inline picture_size size_for(const emu::frame& f) {
    if (f.mode == pc::mode_graphics_320x200 && f.memory.size() >= 64000)
        return {graphics_w, graphics_h};
    if (f.mode == pc::mode_text_80x25 && f.memory.size() >= 4000) return {text_w, text_h};
    return {};
}

}  // namespace monitor::scan
