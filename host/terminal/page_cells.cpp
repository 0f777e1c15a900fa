/*
 * Converts an emulated VGA text frame into terminal cells. The DAC changes recorded during the
 * frame are replayed first, giving every cell row its own set of 16 colours. Each character's
 * attribute then picks two of those, which are reduced to what the terminal can show. fit_page()
 * is a separate step that cuts the finished grid down for a small terminal.
 */
#include "host/terminal/page_cells.h"

#include <algorithm>
#include <array>
#include <string>

#include "monitor/font.h"
#include "monitor/raster.h"

namespace host {

namespace {

constexpr int lines_per_row = 16;

// The 16 attribute colours as each cell row showed them, averaged over its scan lines.
using row_colors = std::array<std::array<rgb8, 16>, text_screen::rows>;

// Works on a copy of the frame's starting palette and applies the changes as the scan passes them.
row_colors colors_by_row(const emu::frame& f) {
    std::array<std::uint8_t, 768> dac = f.palette;
    // Runs on through all rows without going back, so the changes must be in dot order: a late one
    // placed early would hold up those behind it.
    std::size_t next_change = 0;
    row_colors out{};
    for (int row = 0; row < text_screen::rows; ++row) {
        std::array<std::array<int, 3>, 16> sum{};
        for (int l = 0; l < lines_per_row; ++l) {
            // The colour a line shows is the one its middle dot was scanned in.
            const std::uint32_t dot =
                std::uint32_t(row * lines_per_row + l) * f.dots_per_line + f.dots_per_line / 2;
            for (; next_change < f.changes.size() && f.changes[next_change].dot <= dot;
                 ++next_change) {
                const emu::dac_change& c = f.changes[next_change];
                std::copy_n(c.rgb, 3, &dac[std::size_t(c.index) * 3]);
            }
            for (int a = 0; a < 16; ++a) {
                // An attribute colour reaches the DAC in two steps, through the attribute palette
                // and then the pel mask.
                const std::size_t entry =
                    std::size_t(f.text.attribute_palette[std::size_t(a)] & f.pel_mask);
                for (int k = 0; k < 3; ++k)
                    sum[std::size_t(a)][std::size_t(k)] +=
                        monitor::dac_to_8bit(dac[entry * 3 + std::size_t(k)]);
            }
        }
        // Adding half of 16 rounds to nearest. A channel at 255 on 4 lines and 0 on the other 12
        // gives (1020 + 8) / 16 = 64.
        for (int a = 0; a < 16; ++a) {
            const auto& s = sum[std::size_t(a)];
            out[std::size_t(row)][std::size_t(a)] = {
                std::uint8_t((s[0] + lines_per_row / 2) / lines_per_row),
                std::uint8_t((s[1] + lines_per_row / 2) / lines_per_row),
                std::uint8_t((s[2] + lines_per_row / 2) / lines_per_row)};
        }
    }
    return out;
}

}  // namespace

cell_grid page_cells(const emu::frame& f, color_depth depth) {
    const std::optional<text_screen> screen = text_screen_of(f);
    if (!screen) return {};
    const row_colors colors = colors_by_row(f);
    cell_grid grid(text_screen::columns, text_screen::rows);
    for (int row = 0; row < text_screen::rows; ++row) {
        for (int col = 0; col < text_screen::columns; ++col) {
            const std::uint8_t code = screen->code(row, col);
            const std::uint8_t attribute = screen->attribute(row, col);
            const int fg = attribute & 0x0F;
            // With blinking on, bit 7 is the blink flag and leaves 8 backgrounds; with it off,
            // there are 16. Attribute 9Fh has background 1 in the first case and 9 in the second.
            const int bg = f.text.blink_enabled ? (attribute >> 4 & 0x07) : attribute >> 4;
            cell& c = grid.at(row, col);
            c.glyph = code == 0 ? U' ' : monitor::cp437_to_unicode(code);
            c.fg = nearest(colors[std::size_t(row)][std::size_t(fg)], depth);
            c.bg = nearest(colors[std::size_t(row)][std::size_t(bg)], depth);
        }
    }
    return grid;
}

// Neither size may be negative, as they become the size of the new grid. An empty page comes back
// as it is.
cell_grid fit_page(const cell_grid& page, int columns, int rows) {
    if (columns >= page.columns && rows >= page.rows) return page;
    const int w = std::min(columns, page.columns), h = std::min(rows, page.rows);
    cell_grid out(w, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out.at(row, col) = page.at(row, col);
    // Without a row there is nowhere to put the note, and h - 1 would index before the grid.
    if (h < 1) return out;
    const std::string note = "bbs-intro: the page is 80 x 25; this terminal shows " +
                             std::to_string(columns) + " x " + std::to_string(rows);
    // The note is cut at the width or padded with spaces, so nothing of the page's row remains. At
    // 60 x 20 it has 59 characters and one space follows.
    for (int col = 0; col < w; ++col) {
        cell& c = out.at(h - 1, col);
        c.glyph = col < int(note.size()) ? char32_t(note[std::size_t(col)]) : U' ';
        c.fg = page.at(0, 0).fg, c.bg = page.at(0, 0).bg;
    }
    return out;
}

}  // namespace host
