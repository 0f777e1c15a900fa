// The live raster walks this frame's and the last frame's DAC changes side by side, to
// tell for each row whether the DAC it met was the same both times; only rows where it
// was not, or whose memory changed, are drawn again.
#include "monitor/live_raster.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "monitor/scan.h"

namespace monitor {

using namespace scan;

namespace {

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

// Brings `row` up to `line` where they differ and says where that was.
row_change take_changes(const std::uint32_t* line, std::uint32_t* row, std::uint32_t n) {
    const row_change change = differences(line, row, n);
    for (int i = 0; i < change.count; ++i) {
        const column_span& r = change.runs[i];
        std::memcpy(row + r.first, line + r.first, std::size_t(r.last - r.first + 1) * 4);
    }
    return change;
}

}  // namespace

bool live_raster::update(const emu::frame& f, const font& glyphs) {
    const picture_size size = size_for(f);
    any_changed_ = false;
    if (size.w == 0) {
        picture_ = {};
        changed_.clear();
        have_last_ = false;
        return false;
    }
    const bool graphics = f.mode == pc::mode_graphics_320x200;
    const std::uint32_t dpl =
        line_length(f, graphics ? emu::timing::mode_13h : emu::timing::mode_03h);
    const std::size_t memory_bytes = graphics ? 64000 : 4000;
    const bool fresh = !have_last_ || last_mode_ != f.mode || picture_.width != size.w;
    bool memory_kept = false;  // last_memory_ already holds f.memory
    if (!graphics)
        update_text(f, glyphs, dpl, fresh);
    else if (fresh)
        draw_whole(f, glyphs, size.w, size.h);
    else
        memory_kept = redraw_changed_rows(f, glyphs, dpl, size.w, size.h);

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

void live_raster::draw_whole(const emu::frame& f, const font&, std::uint32_t w, std::uint32_t h) {
    picture_.width = w;
    picture_.height = h;
    picture_.pixels.resize(std::size_t(w) * h);
    raster_13h<true>(f, picture_.pixels.data());
    changed_.assign(h, row_change::all(std::int32_t(w)));
    any_changed_ = true;
}

// Mode 13h.
bool live_raster::redraw_changed_rows(const emu::frame& f, const font&, std::uint32_t dpl,
                                      std::uint32_t w, std::uint32_t h) {
    changed_.assign(h, row_change{});
    // Rows are compared only where the beam met the same DAC, with the same PEL mask and
    // line length, as last time; the others are drawn aside and compared.
    const bool comparable = dpl == last_dots_per_line_ && f.pel_mask == last_pel_mask_;
    bool memory_kept = true;  // until a row is drawn in full
    dac_drift drift(f, last_palette_, last_changes_);
    beam_palette<true> dac(f);
    line_.resize(w);
    std::uint8_t indexes[graphics_w];
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint32_t row_dot = graphics_row_dot(y, dpl);
        const bool same_dac = drift.same_through(graphics_row_dot(y + 1, dpl)) && comparable;
        std::uint32_t* row = &picture_.pixels[std::size_t(y) * w];
        row_change& change = changed_[y];
        if (same_dac) {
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
            memory_kept = false;
            graphics_indexes(f, y, 0, graphics_w, indexes);
            dac.paint(indexes, w, row_dot, 2, line_.data());
            change = take_changes(line_.data(), row, w);
        }
        any_changed_ = any_changed_ || !change.empty();
    }
    return memory_kept;
}

// ---- mode 03h ---------------------------------------------------------------------------

std::uint32_t live_raster::rows_to_make(const emu::frame& f, const font& glyphs, bool fresh) const {
    constexpr std::uint32_t all = (1u << text_rows) - 1;
    const emu::text_state &now = f.text, &was = last_text_;
    if (fresh || text_font_ != &glyphs || now.attribute_palette != was.attribute_palette ||
        now.blink_enabled != was.blink_enabled || now.line_graphics != was.line_graphics)
        return all;
    std::uint32_t rows = 0;
    constexpr std::size_t row_bytes = 2 * text_cols;
    for (std::uint32_t r = 0; r < text_rows; ++r)
        if (std::memcmp(&f.memory[r * row_bytes], &last_memory_[r * row_bytes], row_bytes) != 0)
            rows |= 1u << r;
    // Blinking characters change phase; rows without any keep their lines.
    if (now.blink_enabled && now.blink_on != was.blink_on)
        for (std::uint32_t r = 0; r < text_rows; ++r)
            for (std::uint32_t c = 0; c < text_cols && !(rows >> r & 1); ++c)
                if (f.memory[r * row_bytes + 2 * c + 1] & 0x80) rows |= 1u << r;
    // The cursor moved, blinked or changed shape: the row it left and the row it is on.
    if (now.cursor_on != was.cursor_on || now.cursor_row != was.cursor_row ||
        now.cursor_col != was.cursor_col || now.cursor_start != was.cursor_start ||
        now.cursor_end != was.cursor_end) {
        if (was.cursor_row < text_rows) rows |= 1u << was.cursor_row;
        if (now.cursor_row < text_rows) rows |= 1u << now.cursor_row;
    }
    return rows;
}

// The line's runs of equal indexes, grouped by index.
void live_raster::make_runs(std::uint32_t y) {
    const std::uint8_t* idx = &text_indexes_[std::size_t(y) * text_w];
    text_line& line = text_lines_[y];
    std::array<std::uint8_t, 256> slot_of;
    slot_of.fill(0xFF);
    std::array<std::uint16_t, 17> count{};
    line.used = 0;
    index_run runs[text_w];
    std::uint8_t slots[text_w];
    std::uint32_t n = 0;
    for (std::uint32_t x = 0; x < text_w;) {
        const std::uint8_t i = idx[x];
        std::uint32_t end = x + 1;
        while (end < text_w && idx[end] == i) ++end;
        if (slot_of[i] == 0xFF) {
            if (line.used == 16) {  // more colours than a text line can have: no runs
                line.used = 17;
                line.runs.clear();
                return;
            }
            line.index[line.used] = i;
            slot_of[i] = line.used++;
        }
        runs[n] = {std::uint16_t(x), std::uint16_t(end - x)};
        slots[n++] = slot_of[i];
        ++count[slot_of[i]];
        x = end;
    }
    line.first_run[0] = 0;
    for (std::uint32_t s = 0; s < 16; ++s)
        line.first_run[s + 1] = std::uint16_t(line.first_run[s] + count[s]);
    line.runs.resize(n);
    std::array<std::uint16_t, 16> at;
    std::copy_n(line.first_run.begin(), 16, at.begin());
    for (std::uint32_t r = 0; r < n; ++r) line.runs[at[slots[r]]++] = runs[r];
    // What each index's pixels come to as a change: its runs, those apart by more than a
    // few pixels kept apart.
    constexpr std::int32_t gap = 16;
    for (std::uint32_t s = 0; s < line.used; ++s) {
        row_change& where = line.where[s];
        where = {};
        column_span span;
        for (std::uint32_t r = line.first_run[s]; r < line.first_run[s + 1]; ++r) {
            const column_span here{line.runs[r].first,
                                   line.runs[r].first + line.runs[r].length - 1};
            if (!span.empty() && here.first > span.last + gap) {
                where.add(span);
                span = {};
            }
            span.add(here);
        }
        where.add(span);
    }
}

namespace {
// n pixels of colour c from p on, four at a time where it can.
void fill_pixels(std::uint32_t* p, std::uint32_t n, std::uint32_t c) {
    using four = std::uint32_t __attribute__((vector_size(16)));
    const four cccc = {c, c, c, c};
    std::uint32_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(p + i, &cccc, 16);
    for (; i < n; ++i) p[i] = c;
}
}  // namespace

// Colours the runs of the line's indexes in `slots` (bits) anew, as their colour says.
row_change live_raster::recolour(std::uint32_t y, std::uint32_t slots) {
    const text_line& line = text_lines_[y];
    std::uint32_t* row = &picture_.pixels[std::size_t(y) * text_w];
    row_change out;
    for (std::uint32_t s = 0; s < line.used; ++s) {
        if (!(slots >> s & 1)) continue;
        const std::uint32_t c = line.colour[s];
        const index_run* run = line.runs.data() + line.first_run[s];
        const index_run* const end = line.runs.data() + line.first_run[s + 1];
        for (; run != end; ++run) fill_pixels(row + run->first, run->length, c);
        out.merge(line.where[s]);
    }
    return out;
}

void live_raster::update_text(const emu::frame& f, const font& glyphs, std::uint32_t dpl,
                              bool fresh) {
    constexpr std::uint32_t w = text_w, h = text_h;
    if (fresh) {
        picture_.width = w;
        picture_.height = h;
        picture_.pixels.resize(std::size_t(w) * h);
        changed_.assign(h, row_change::all(std::int32_t(w)));
        any_changed_ = true;
    } else {
        changed_.assign(h, row_change{});
    }
    const bool comparable = !fresh && dpl == last_dots_per_line_ && f.pel_mask == last_pel_mask_;
    const std::uint32_t rows = rows_to_make(f, glyphs, !comparable);
    text_indexes_.resize(std::size_t(w) * h);
    text_lines_.resize(h);
    text_font_ = &glyphs;
    const text_indexes text(f, glyphs);
    beam_palette<true> dac(f);
    line_.resize(w);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* idx = &text_indexes_[std::size_t(y) * w];
        text_line& line = text_lines_[y];
        const bool made = rows >> (y / cell_h) & 1;
        if (made) {
            text.line(y, idx);
            make_runs(y);
        }
        const std::uint32_t row_dot = y * dpl;
        dac.catch_up(row_dot);
        // Whether the DAC holds still along the displayed line.
        const bool steady = dac.next_change() > row_dot + (w - 1) && line.used <= 16;
        std::uint32_t* row = &picture_.pixels[std::size_t(y) * w];
        if (!made && comparable && steady && line.colours_known) {
            std::uint32_t slots = 0;
            for (std::uint32_t s = 0; s < line.used; ++s) {
                const std::uint32_t c = dac.colour(line.index[s]);
                if (c != line.colour[s]) slots |= 1u << s, line.colour[s] = c;
            }
            if (slots) {
                changed_[y] = recolour(y, slots);
                any_changed_ = true;
            }
            continue;
        }
        line.colours_known = steady;
        if (steady)
            for (std::uint32_t s = 0; s < line.used; ++s)
                line.colour[s] = dac.colour(line.index[s]);
        if (fresh) {
            dac.paint(idx, w, row_dot, 1, row);
            continue;
        }
        dac.paint(idx, w, row_dot, 1, line_.data());
        row_change& change = changed_[y];
        change = take_changes(line_.data(), row, w);
        any_changed_ = any_changed_ || !change.empty();
    }
}

}  // namespace monitor
