/*
 * Paints small two-row grids and compares the exact bytes that reach the terminal. The painter
 * keeps what it last sent, so the order of paints matters: a repeated grid yields nothing, a
 * changed one yields just its changed cells, and forget() brings the whole grid back. Output is
 * appended to the caller's string, which is why the tests clear it between frames. The glyph and
 * colour helpers underneath are then checked on their own against tables of expected bytes.
 */
#include "host/terminal/cell_painter.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The width comes from row0 alone, and row1 is indexed without a check, so it must be at least as
// long.
cell_grid grid_of(std::u32string_view row0, std::u32string_view row1, term_color fg,
                  term_color bg) {
    cell_grid g(int(row0.size()), 2);
    for (int col = 0; col < g.columns; ++col) {
        g.at(0, col) = {row0[std::size_t(col)], fg, bg};
        g.at(1, col) = {row1[std::size_t(col)], fg, bg};
    }
    return g;
}

TEST(cell_painter, sends_every_cell_once_then_only_what_changed) {
    cell_painter p(color_depth::indexed_16, terminal_charset::utf8, false);
    cell_grid g = grid_of(U"abcd", U"efgh", 7, 0);
    std::string out;
    p.paint(g, out);
    // One move per row (the cursor runs on along a row), the colours set once.
    EXPECT_EQ(out, "\x1b[1;1H\x1b[37;40mabcd\x1b[2;1Hefgh\x1b[0m");
    out.clear();
    p.paint(g, out);
    EXPECT_EQ(out, "");
    g.at(1, 1).glyph = U'X';
    // Only the background differs from X's colours, so 45 goes out alone; Z then needs just 40 to
    // return to background 0. The cursor has already advanced, so neither cell needs a move.
    g.at(1, 2) = {U'Y', 7, 5};
    g.at(1, 3).glyph = U'Z';
    // No clear is needed before this paint, since the previous one left the string empty.
    p.paint(g, out);
    EXPECT_EQ(out, "\x1b[2;2H\x1b[37;40mX\x1b[45mY\x1b[40mZ\x1b[0m");
    out.clear();
    p.forget();
    p.paint(g, out);
    // Row 0 has not changed since the first paint, so finding its text proves that forgotten cells
    // are sent again.
    EXPECT_NE(out.find("abc"), std::string::npos);
}

TEST(cell_painter, moves_the_cursor_after_the_last_column_and_wraps_a_frame_in_sync_output) {
    cell_painter p(color_depth::indexed_16, terminal_charset::utf8, true);
    cell_grid g = grid_of(U"ab", U"cd", 7, 0);
    std::string out;
    p.paint(g, out);
    EXPECT_EQ(out, "\x1b[?2026h\x1b[1;1H\x1b[37;40mab\x1b[2;1Hcd\x1b[0m\x1b[?2026l");
    g.at(0, 1).glyph = U'B';
    g.at(1, 0).glyph = U'C';  // right after the last column: a move, not a wrap
    out.clear();
    p.paint(g, out);
    EXPECT_EQ(out, "\x1b[?2026h\x1b[1;2H\x1b[37;40mB\x1b[2;1HC\x1b[0m\x1b[?2026l");
}

TEST(cell_painter, writes_glyphs_in_each_charset) {
    struct glyph_case {
        char32_t glyph;
        std::string utf8, cp437, ascii;
    };
    const glyph_case cases[] = {
        {U'A', "A", "A", "A"},
        {U'\u2580', "\xe2\x96\x80", "\xdf", "\""},  // upper half block
        {U'\u00b7', "\xc2\xb7", "\xfa", "."},       // middle dot
        {U'\u03b1', "\xce\xb1", "\xe0", "a"},       // alpha
        {U'\u263a', "\xe2\x98\xba", "@", "@"},      // code 01h: a control on the wire
        {U'\u4e00', "\xe4\xb8\x80", "?", "?"},      // nothing code page 437 has
    };
    for (const glyph_case& c : cases) {
        std::string utf8, cp437, ascii;
        cell_painter::append_glyph(utf8, c.glyph, terminal_charset::utf8);
        cell_painter::append_glyph(cp437, c.glyph, terminal_charset::cp437);
        cell_painter::append_glyph(ascii, c.glyph, terminal_charset::ascii);
        EXPECT_EQ(utf8, c.utf8) << std::uint32_t(c.glyph);
        EXPECT_EQ(cp437, c.cp437) << std::uint32_t(c.glyph);
        EXPECT_EQ(ascii, c.ascii) << std::uint32_t(c.glyph);
    }
}

TEST(terminal_colors, picks_the_nearest_and_its_sgr) {
    struct color_case {
        rgb8 c;
        color_depth depth;
        term_color want;
        std::string fg_sgr;
    };
    const color_case cases[] = {
        {{170, 0, 170}, color_depth::truecolor, 0xAA00AA, "38;2;170;0;170"},
        {{170, 0, 170}, color_depth::indexed_16, 5, "35"},
        {{255, 85, 255}, color_depth::indexed_16, 13, "95"},
        {{0, 0, 170}, color_depth::indexed_16, 4, "34"},   // the VGA's blue is ANSI's 4
        {{170, 85, 0}, color_depth::indexed_16, 3, "33"},  // brown
        {{60, 0, 60}, color_depth::indexed_16, 0, "30"},   // a dim bar line is black
        {{255, 0, 255}, color_depth::indexed_256, 201, "38;5;201"},
        {{128, 128, 128}, color_depth::indexed_256, 244, "38;5;244"},  // the grey ramp
        {{95, 135, 0}, color_depth::indexed_256, 16 + 36 + 12, "38;5;64"},
    };
    for (const color_case& c : cases) {
        EXPECT_EQ(nearest(c.c, c.depth), c.want)
            << int(c.c.r) << "," << int(c.c.g) << "," << int(c.c.b);
        std::string sgr;
        // Fed the expected colour rather than the one just picked, so a wrong pick does not also
        // fail this check.
        append_sgr_color(sgr, c.want, false, c.depth);
        EXPECT_EQ(sgr, c.fg_sgr);
    }
    std::string bg;
    // Colours 8 to 15 use the bright codes: 13 is 8 + 5, hence 95 as a foreground above and 105 as
    // a background.
    append_sgr_color(bg, 13, true, color_depth::indexed_16);
    EXPECT_EQ(bg, "105");
}

}  // namespace
}  // namespace host
