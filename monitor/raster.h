// The monitor's side of the VGA: turns a displayed frame into pixels.
//
// Mode 13h gives 320 x 200 (a pixel per byte of graphics memory), mode 03h 720 x 400
// (80 x 25 cells of 9 x 16 dots), the sizes screenshots conventionally have. Each pixel
// takes the colour the DAC held when the beam drew it, so palette writes during the frame
// land where a real monitor would show them, between lines or inside one.
//
// Left out: the border (overscan colour), the underline (colour text mode places it on a
// line no cell has), the 32 KiB of text memory past the first page, and the "snow" some
// DACs showed when written during display. Sources: the IBM VGA's documented attribute
// controller, DAC and cursor registers (FreeVGA's register pages) and the BIOS's mode
// 03h and 13h register tables.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "monitor/font.h"
#include "monitor/image.h"
#include "platform/emulated/frame.h"

namespace monitor {

// A 6-bit DAC component as an 8-bit one: the top two bits repeat in the low two, so 0
// stays 0, 63 becomes 255 and the steps stay even (within one of v * 255 / 63). Only the
// low six bits of `v` count, as on the DAC.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    v &= 0x3F;
    return std::uint8_t(v << 2 | v >> 4);
}

// Draws `f` into `out`, reusing its storage. The text mode's glyphs come from `glyphs`.
// Returns false, leaving `out` empty, for a mode other than 13h and 03h or for a frame
// that holds less video memory than its mode shows.
//
// Mode 13h: pixel (x, y) is memory[320 y + x] & pel_mask, looked up when its first dot
// (line 2y, dot 2x) was scanned. Mode 03h: a cell is a character byte then an attribute
// byte; foreground = attribute bits 0-3, background = bits 4-6 with bit 7 blinking the
// foreground when blinking is enabled, else bits 4-7; attribute colours reach the DAC
// through the attribute palette and the PEL mask. The cursor fills its cell's lines
// cursor_start..cursor_end with the foreground colour while it is on. The border
// (overscan) is not part of the picture.
bool rasterize(const emu::frame& f, const font& glyphs, image& out);

// The same picture for a window: a pixel per 32-bit word, 0x00RRGGBB (red in bits
// 16-23, which is how X11 and most 32-bit surfaces lay it out), rows from the top, no
// padding.
struct packed_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// The RGB picture of a packed one (a screenshot of what the window shows).
void unpack(const packed_image& in, image& out);

// Columns first..last of one row; none when last < first.
struct column_span {
    std::int32_t first = 0, last = -1;
    bool empty() const { return last < first; }
    void add(const column_span& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        if (o.first < first) first = o.first;
        if (o.last > last) last = o.last;
    }
};

// The pixels of one row that changed: up to four runs of columns, in order and apart. A
// run that would make a fifth joins the nearest, so what the runs cover only grows.
// Keeping the two ends of a row apart (two stars, say) spares redrawing all between.
struct row_change {
    static constexpr int most = 4;
    int count = 0;
    column_span runs[most];

    bool empty() const { return count == 0; }
    column_span hull() const {
        return count ? column_span{runs[0].first, runs[count - 1].last} : column_span{};
    }
    static row_change all(std::int32_t width) {
        row_change c;
        c.add({0, width - 1});
        return c;
    }
    void add(column_span c) {
        if (c.empty()) return;
        column_span merged[most + 1];
        int m = 0;
        for (int i = 0; i < count; ++i) {
            if (runs[i].last + 1 < c.first || c.last + 1 < runs[i].first)
                merged[m++] = runs[i];
            else
                c.add(runs[i]);  // overlapping or touching: one run
        }
        int at = m;
        for (; at > 0 && merged[at - 1].first > c.first; --at) merged[at] = merged[at - 1];
        merged[at] = c;
        if (++m > most) {  // join the two nearest neighbours
            int closest = 0;
            for (int i = 1; i + 1 < m; ++i)
                if (merged[i + 1].first - merged[i].last <
                    merged[closest + 1].first - merged[closest].last)
                    closest = i;
            merged[closest].add(merged[closest + 1]);
            for (int i = closest + 1; i + 1 < m; ++i) merged[i] = merged[i + 1];
            --m;
        }
        count = m;
        for (int i = 0; i < m; ++i) runs[i] = merged[i];
    }
    void merge(const row_change& o) {
        for (int i = 0; i < o.count; ++i) add(o.runs[i]);
    }
    bool operator==(const row_change& o) const {
        if (count != o.count) return false;
        for (int i = 0; i < count; ++i)
            if (runs[i].first != o.runs[i].first || runs[i].last != o.runs[i].last) return false;
        return true;
    }
};

// A packed picture kept up to date from frame to frame, with the pixels that each frame
// changed: what a window needs to redraw only those. A row whose video memory and DAC (as
// the beam met it along the row) are what they were in the last frame is not drawn again;
// a mode 13h row that differs only in memory is drawn only over the bytes that differ.
// The picture is always what rasterize() draws, packed.
class live_raster {
public:
    // Brings the picture up to `f`. Returns false, leaving the picture empty and nothing
    // changed, for a frame that rasterize() refuses.
    bool update(const emu::frame& f, const font& glyphs);

    const packed_image& picture() const { return picture_; }
    // Per picture row, the pixels that the last update changed (all of every row when the
    // size changed or nothing was drawn before). A run may take in a few unchanged pixels
    // between changed ones, never changed pixels outside it.
    const std::vector<row_change>& changed() const { return changed_; }
    // Whether the last update changed any pixel.
    bool any_changed() const { return any_changed_; }

private:
    packed_image picture_;
    std::vector<row_change> changed_;
    bool any_changed_ = false;
    std::vector<std::uint32_t> line_;  // one row drawn before it is compared

    // The last frame drawn, as far as its pixels depend on it.
    bool have_last_ = false;
    std::uint8_t last_mode_ = 0;
    std::uint32_t last_dots_per_line_ = 0;
    std::uint8_t last_pel_mask_ = 0;
    std::array<std::uint8_t, 768> last_palette_{};
    std::vector<emu::dac_change> last_changes_;
    std::vector<std::uint8_t> last_memory_;
    emu::text_state last_text_;
};

}  // namespace monitor
