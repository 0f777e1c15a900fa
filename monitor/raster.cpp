// The raster works a line at a time in two passes: first the line's DAC indexes (from
// graphics memory, or from glyph masks and attributes), then their colours. The second
// pass walks the frame's DAC changes once, in order, applying each at the first pixel
// whose dot comes at or after it; a line without changes is one plain table lookup per
// pixel.
//
// The live raster adds a third walk, over this frame's and the last frame's DAC changes
// side by side, that tells for each row whether the DAC it met was the same both times.
#include "monitor/raster.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/emulated/timing.h"

namespace monitor {

namespace {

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

std::uint32_t line_length(const emu::frame& f, const emu::timing::crt_mode& m) {
    return f.dots_per_line ? f.dots_per_line : m.dots_per_line();
}

// ---- mode 13h -------------------------------------------------------------------------

constexpr std::uint32_t graphics_w = 320, graphics_h = 200;

// Each row is scanned twice, on lines 2y and 2y + 1, and each pixel is two dots wide; its
// colour is the one of its first dot.
std::uint32_t graphics_row_dot(std::uint32_t y, std::uint32_t dpl) { return 2 * y * dpl; }

void graphics_indexes(const emu::frame& f, std::uint32_t y, std::uint32_t first,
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

constexpr std::uint32_t text_cols = 80, text_rows = 25, cell_w = 9, cell_h = 16;
constexpr std::uint32_t text_w = text_cols * cell_w, text_h = text_rows * cell_h;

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
struct picture_size {
    std::uint32_t w = 0, h = 0;
};
picture_size size_for(const emu::frame& f) {
    if (f.mode == 0x13 && f.memory.size() >= 64000) return {graphics_w, graphics_h};
    if (f.mode == 0x03 && f.memory.size() >= 4000) return {text_w, text_h};
    return {};
}

// ---- what changed since the last frame --------------------------------------------------

// Two frames' DACs followed side by side as the beam moves through both: whether, over a
// stretch of dots, every pixel met the same colours in this frame as in the last.
class dac_drift {
public:
    dac_drift(const emu::frame& now, const std::array<std::uint8_t, 768>& last_palette,
              const std::vector<emu::dac_change>& last_changes)
        : now_changes_(now.changes), last_changes_(last_changes) {
        for (int i = 0; i < 256; ++i) {
            now_[std::size_t(i)] = entry(&now.palette[std::size_t(3 * i)]);
            last_[std::size_t(i)] = entry(&last_palette[std::size_t(3 * i)]);
            differing_ += now_[std::size_t(i)] != last_[std::size_t(i)];
        }
        apply_through(0);
    }

    // True when the DACs were the same at dot `from` and both frames then made the same
    // changes at the same dots up to and including `to`. Calls follow each other: `from`
    // is the last call's `to` (0 for the first).
    bool same_through(std::uint32_t to) {
        bool same = differing_ == 0;
        std::size_t n = next_now_, l = next_last_;
        while (same && n < now_changes_.size() && now_changes_[n].dot <= to) {
            if (l >= last_changes_.size() || !same_change(now_changes_[n], last_changes_[l]))
                same = false;
            ++n, ++l;
        }
        if (same && l < last_changes_.size() && last_changes_[l].dot <= to) same = false;
        apply_through(to);
        return same;
    }

private:
    static std::uint32_t entry(const std::uint8_t* rgb) {
        return std::uint32_t(rgb[0] & 0x3F) << 16 | std::uint32_t(rgb[1] & 0x3F) << 8 |
               (rgb[2] & 0x3F);
    }
    static bool same_change(const emu::dac_change& a, const emu::dac_change& b) {
        return a.dot == b.dot && a.index == b.index && entry(a.rgb) == entry(b.rgb);
    }
    void set(std::array<std::uint32_t, 256>& side, std::uint8_t index, std::uint32_t value) {
        differing_ -= now_[index] != last_[index];
        side[index] = value;
        differing_ += now_[index] != last_[index];
    }
    void apply_through(std::uint32_t dot) {
        for (; next_now_ < now_changes_.size() && now_changes_[next_now_].dot <= dot; ++next_now_)
            set(now_, now_changes_[next_now_].index, entry(now_changes_[next_now_].rgb));
        for (; next_last_ < last_changes_.size() && last_changes_[next_last_].dot <= dot;
             ++next_last_)
            set(last_, last_changes_[next_last_].index, entry(last_changes_[next_last_].rgb));
    }

    const std::vector<emu::dac_change>& now_changes_;
    const std::vector<emu::dac_change>& last_changes_;
    std::size_t next_now_ = 0, next_last_ = 0;
    std::array<std::uint32_t, 256> now_{}, last_{};
    int differing_ = 0;
};

// Whether 32 bytes at a and b are the same, as four 8-byte compares.
[[gnu::always_inline]] inline bool same_32_bytes(const void* a, const void* b) {
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    std::uint64_t diff = 0;
    for (int i = 0; i < 32; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, q + i, 8);
        diff |= x ^ y;
    }
    return diff == 0;
}

// The runs of elements where a and b differ, found 32 bytes at a time; each run's ends
// are exact, and blocks that differ next to each other make one run.
template <typename T>
row_change differences(const T* a, const T* b, std::uint32_t n) {
    row_change out;
    if (std::memcmp(a, b, n * sizeof(T)) == 0) return out;  // the usual case, and libc's fastest
    constexpr std::uint32_t block = 32 / sizeof(T);
    const auto block_differs = [&](std::uint32_t x) {
        if (x + block <= n) return !same_32_bytes(a + x, b + x);
        for (; x < n; ++x)
            if (a[x] != b[x]) return true;
        return false;
    };
    for (std::uint32_t x = 0; x < n;) {
        if (!block_differs(x)) {
            x += block;
            continue;
        }
        std::uint32_t first = x, end = std::min(x + block, n);
        while (end < n && block_differs(end)) end = std::min(end + block, n);
        x = end;
        while (a[first] == b[first]) ++first;
        while (a[end - 1] == b[end - 1]) --end;
        out.add({std::int32_t(first), std::int32_t(end - 1)});
    }
    return out;
}

bool same_text_state(const emu::text_state& a, const emu::text_state& b) {
    return a.attribute_palette == b.attribute_palette && a.blink_enabled == b.blink_enabled &&
           a.line_graphics == b.line_graphics && a.cursor_row == b.cursor_row &&
           a.cursor_col == b.cursor_col && a.cursor_start == b.cursor_start &&
           a.cursor_end == b.cursor_end && a.cursor_on == b.cursor_on && a.blink_on == b.blink_on;
}

}  // namespace

bool rasterize(const emu::frame& f, const font& glyphs, image& out) {
    const picture_size size = size_for(f);
    if (size.w == 0) {
        out.width = out.height = 0;
        out.rgb.clear();
        return false;
    }
    out.width = size.w;
    out.height = size.h;
    out.rgb.resize(std::size_t(size.w) * size.h * 3);
    if (f.mode == 0x13)
        raster_13h<false>(f, out.rgb.data());
    else
        raster_03h<false>(f, glyphs, out.rgb.data());
    return true;
}

void unpack(const packed_image& in, image& out) {
    out.width = in.width;
    out.height = in.height;
    out.rgb.resize(std::size_t(in.width) * in.height * 3);
    std::uint8_t* p = out.rgb.data();
    for (std::size_t i = 0; i < std::size_t(in.width) * in.height; ++i, p += 3) {
        const std::uint32_t v = in.pixels[i];
        p[0] = std::uint8_t(v >> 16);
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v);
    }
}

bool live_raster::update(const emu::frame& f, const font& glyphs) {
    const picture_size size = size_for(f);
    any_changed_ = false;
    if (size.w == 0) {
        picture_ = {};
        changed_.clear();
        have_last_ = false;
        return false;
    }
    const bool graphics = f.mode == 0x13;
    const std::uint32_t dpl =
        line_length(f, graphics ? emu::timing::mode_13h : emu::timing::mode_03h);
    const std::size_t memory_bytes = graphics ? 64000 : 4000;
    const bool fresh = !have_last_ || last_mode_ != f.mode || picture_.width != size.w;
    changed_.assign(size.h, row_change{});
    bool memory_kept = false;  // last_memory_ already holds f.memory

    if (fresh) {
        picture_.width = size.w;
        picture_.height = size.h;
        picture_.pixels.resize(std::size_t(size.w) * size.h);
        if (graphics)
            raster_13h<true>(f, picture_.pixels.data());
        else
            raster_03h<true>(f, glyphs, picture_.pixels.data());
        changed_.assign(size.h, row_change::all(std::int32_t(size.w)));
        any_changed_ = true;
    } else {
        // Rows are compared only where the beam met the same DAC, with the same PEL mask
        // and line length, as last time; the others are drawn aside and compared.
        const bool comparable = dpl == last_dots_per_line_ && f.pel_mask == last_pel_mask_;
        memory_kept = graphics;  // until a row is drawn in full
        dac_drift drift(f, last_palette_, last_changes_);
        beam_palette<true> dac(f);
        line_.resize(size.w);
        std::uint8_t indexes[text_w];
        const bool same_text = !graphics && same_text_state(f.text, last_text_) &&
                               std::memcmp(f.memory.data(), last_memory_.data(), memory_bytes) == 0;
        const text_indexes text(f, glyphs);
        for (std::uint32_t y = 0; y < size.h; ++y) {
            const std::uint32_t row_dot = graphics ? graphics_row_dot(y, dpl) : y * dpl;
            const std::uint32_t next_row_dot =
                graphics ? graphics_row_dot(y + 1, dpl) : (y + 1) * dpl;
            const bool same_dac = drift.same_through(next_row_dot) && comparable;
            std::uint32_t* row = &picture_.pixels[std::size_t(y) * size.w];
            row_change& change = changed_[y];
            if (graphics && same_dac) {
                // The same colours: only the bytes that changed can change the row.
                const std::uint8_t* now = f.memory.data() + graphics_w * y;
                std::uint8_t* was = last_memory_.data() + graphics_w * y;
                change = differences(now, was, graphics_w);
                for (int i = 0; i < change.count; ++i) {
                    const auto x = std::uint32_t(change.runs[i].first);
                    const auto n = std::uint32_t(change.runs[i].last) - x + 1;
                    std::memcpy(was + x, now + x, n);
                    graphics_indexes(f, y, x, n, indexes);
                    dac.paint(indexes, n, row_dot + 2 * x, 2, row + x);
                }
            } else {
                if (!graphics && same_dac && same_text) continue;
                memory_kept = false;
                if (graphics)
                    graphics_indexes(f, y, 0, graphics_w, indexes);
                else
                    text.line(y, indexes);
                dac.paint(indexes, size.w, row_dot, graphics ? 2 : 1, line_.data());
                change = differences(line_.data(), row, size.w);
                for (int i = 0; i < change.count; ++i) {
                    const column_span& r = change.runs[i];
                    std::memcpy(row + r.first, line_.data() + r.first,
                                std::size_t(r.last - r.first + 1) * 4);
                }
            }
            any_changed_ = any_changed_ || !change.empty();
        }
    }

    have_last_ = true;
    last_mode_ = f.mode;
    last_dots_per_line_ = dpl;
    last_pel_mask_ = f.pel_mask;
    last_palette_ = f.palette;
    last_changes_.assign(f.changes.begin(), f.changes.end());
    // Rows drawn by their differences alone have brought their memory up to date already.
    if (!memory_kept)
        last_memory_.assign(f.memory.begin(), f.memory.begin() + std::ptrdiff_t(memory_bytes));
    last_text_ = f.text;
    return true;
}

}  // namespace monitor
