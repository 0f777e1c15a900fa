// A packed picture kept up to date from frame to frame, with the pixels each frame changed:
// what a window needs to redraw only those.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "monitor/font.h"
#include "monitor/raster.h"
#include "platform/emulated/frame.h"

namespace monitor {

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
// Text lines are kept as DAC indexes, made from the glyphs again only when their row's
// cells, the cursor or the blink phase change; a line whose DAC entries changed (and held
// still along the line) has just the runs of pixels in those entries coloured again.
// The picture is always what rasterize() draws, packed.
class live_raster {
public:
    // Brings the picture up to `f`. Returns false, leaving the picture empty and nothing
    // changed, for a frame that rasterize() refuses. `glyphs` is the same font, unchanged,
    // from frame to frame (a font at another address makes every text line anew).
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

    void draw_whole(const emu::frame& f, const font& glyphs, std::uint32_t w, std::uint32_t h);
    // Returns whether last_memory_ now holds the frame's memory.
    bool redraw_changed_rows(const emu::frame& f, const font& glyphs, std::uint32_t dpl,
                             std::uint32_t w, std::uint32_t h);
    void update_text(const emu::frame& f, const font& glyphs, std::uint32_t dpl, bool fresh);
    // The text rows whose lines must be made from the glyphs again.
    std::uint32_t rows_to_make(const emu::frame& f, const font& glyphs, bool fresh) const;

    // A text line as DAC indexes, with the runs of pixels of each index it uses (at most
    // 16: one per attribute colour) and the colour each was last drawn in.
    struct index_run {
        std::uint16_t first, length;
    };
    struct text_line {
        std::uint8_t used = 0;
        std::array<std::uint8_t, 16> index{};
        std::array<std::uint32_t, 16> colour{};
        bool colours_known = false;  // false after a DAC change along the displayed line
        std::array<std::uint16_t, 17> first_run{};  // index[s]: runs[first_run[s] .. [s + 1])
        std::vector<index_run> runs;
        std::array<row_change, 16> where{};  // index[s]'s runs as a change to report
    };
    void make_runs(std::uint32_t y);
    row_change recolour(std::uint32_t y, std::uint32_t slots);
    std::vector<std::uint8_t> text_indexes_;  // 400 lines of 720
    std::vector<text_line> text_lines_;
    const font* text_font_ = nullptr;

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
