/*
 * Turns a grid of cells into terminal bytes by comparing it with the grid painted last. paint()
 * walks the cells in reading order and tracks where the terminal's cursor will be and which
 * colours are set, so that a move or a colour change goes out only when the next changed cell
 * needs it. Each such cell ends in append_glyph(), which writes its character in the terminal's
 * charset. The remembered grid is replaced after every paint, so the bytes must reach the terminal
 * in order, or forget() must come before the next paint.
 */
#include "host/terminal/cell_painter.h"

#include <array>
#include <charconv>

#include "monitor/font.h"
#include "monitor/text.h"

namespace host {

namespace {

// Twelve characters hold any 32-bit int, the longest being -2147483648 with eleven, so the
// conversion has room.
void append_number(std::string& out, int n) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// The shifts bind tighter than the OR, so each lead byte is its marker plus the top bits. U+2588
// takes the three-byte branch and goes out as E2 96 88.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)),
            out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)),
            out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
}

// Code page 437's byte for a character its font draws, found once from the font's own table.
struct cp437_lookup {
    std::array<std::pair<char32_t, std::uint8_t>, 256> by_glyph{};
    cp437_lookup() {
        for (int code = 0; code < 256; ++code)
            by_glyph[std::size_t(code)] = {monitor::cp437_to_unicode(std::uint8_t(code)),
                                           std::uint8_t(code)};
    }
    // The byte, or 0 for a character code page 437 does not have.
    std::uint8_t find(char32_t glyph) const {
        // The lowest code wins if two codes share a character.
        for (const auto& [g, code] : by_glyph)
            if (g == glyph) return code;
        return 0;
    }
};

}  // namespace

// Printable ASCII is the same byte in all three charsets, so it skips the table search.
void cell_painter::append_glyph(std::string& out, char32_t glyph, terminal_charset charset) {
    if (glyph >= 0x20 && glyph < 0x7F) {
        out += char(glyph);
        return;
    }
    static const cp437_lookup cp437;
    const std::uint8_t code = cp437.find(glyph);
    switch (charset) {
        case terminal_charset::utf8:
            append_utf8(out, glyph);
            return;
        case terminal_charset::cp437:
            // Codes below 20h are controls on the wire: their stand-ins instead.
            out += code >= 0x80 ? char(code) : (code ? monitor::cp437_to_ascii(code) : '?');
            return;
        case terminal_charset::ascii:
            out += code ? monitor::cp437_to_ascii(code) : '?';
            return;
    }
}

void cell_painter::paint(const cell_grid& next, std::string& out) {
    // A size change repaints everything, and the test also guards the comparison below: shown_ is
    // indexed only when both grids have the same shape. forget() relies on this by leaving a 0 x 0
    // grid.
    const bool whole = shown_.columns != next.columns || shown_.rows != next.rows;
    // The caller's buffer may already hold bytes, so "nothing written yet" means the size is still
    // this one, not zero.
    const std::size_t start = out.size();
    bool pen_known = false;
    term_color pen_fg = 0, pen_bg = 0;
    // No cell is at -1, so the first changed cell gets a cursor move.
    int cursor_row = -1, cursor_col = -1;
    for (int row = 0; row < next.rows; ++row) {
        for (int col = 0; col < next.columns; ++col) {
            const cell& c = next.at(row, col);
            if (!whole && shown_.at(row, col) == c) continue;
            // The frame opens at its first changed cell, so an unchanged grid sends not even the
            // wrapper.
            if (out.size() == start && synchronized_) out += "\x1b[?2026h";
            if (row != cursor_row || col != cursor_col) {
                out += "\x1b[";
                append_number(out, row + 1);
                out += ';';
                append_number(out, col + 1);
                out += 'H';
            }
            if (!pen_known || c.fg != pen_fg || c.bg != pen_bg) {
                out += "\x1b[";
                if (!pen_known || c.fg != pen_fg) append_sgr_color(out, c.fg, false, depth_);
                if (!pen_known || c.bg != pen_bg) {
                    // Both colours share one sequence, and the separator is needed only if the
                    // foreground was written before the background.
                    if (!pen_known || c.fg != pen_fg) out += ';';
                    append_sgr_color(out, c.bg, true, depth_);
                }
                out += 'm';
                pen_known = true, pen_fg = c.fg, pen_bg = c.bg;
            }
            append_glyph(out, c.glyph, charset_);
            cursor_row = row;
            // After the last column the cursor waits to wrap: move it before the next cell.
            cursor_col = col + 1 < next.columns ? col + 1 : -1;
        }
    }
    if (out.size() != start) {
        // The colours are reset before the frame closes, which is why the pen starts as unknown in
        // the next paint.
        out += "\x1b[0m";
        if (synchronized_) out += "\x1b[?2026l";
    }
    shown_ = next;
}

}  // namespace host
