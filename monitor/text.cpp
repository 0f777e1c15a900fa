/*
 * Turns the character bytes of an 80-column text page into lines for a terminal. text_as trims and
 * cuts each row, then sends each remaining code through cp437_to_ascii and its two tables, or
 * through cp437_to_unicode and append_utf8. No state is kept between calls.
 */
#include "monitor/text.h"

#include <algorithm>

#include "monitor/font.h"

namespace monitor {

namespace {

// Writes at most three bytes, so `c` must be below 10000h: 2588h becomes E2h 96h 88h.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)),
            out += char(0x80 | (c & 0x3F));
    }
}

// 00h-1Fh (the font's symbols), then 80h-FFh, each the ASCII character nearest to how the
// screen font draws it.
constexpr char low_symbols[33] = " @@vo%^.o0oMFd#*><|!PS-|^v><L-^v";
constexpr char high_codes[129] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 80h: accented letters, currency
    "aiounNao?--24!<>"                  // A0h
    ".:#|++++++|+++++"                  // B0h: shades, boxes
    "++++-++++++++=++"                  // C0h
    "+++++++++++#_||\""                 // D0h: boxes, blocks
    "aBGpSsutFOOd8oen"                  // E0h: Greek, maths
    "=+><||/~o..vn2# ";                 // F0h

}  // namespace

char cp437_to_ascii(std::uint8_t code) {
    if (code < 0x20) return low_symbols[code];
    if (code < 0x7F) return char(code);
    if (code == 0x7F) return '^';  // the house
    return high_codes[code - 0x80];
}

std::string text_as(std::span<const std::uint8_t> cells, int rows, text_charset charset,
                    int columns) {
    constexpr std::size_t page_columns = 80;
    // A negative width gives empty lines; one above 80 would read into the next row.
    const std::size_t width = std::size_t(std::clamp(columns, 0, int(page_columns)));
    std::string out;
    for (std::size_t row = 0; row < std::size_t(rows > 0 ? rows : 0); ++row) {
        // A row counts only if all its 160 bytes are there: 4000 bytes hold 25 rows, 3999 only 24.
        if ((row + 1) * page_columns * 2 > cells.size()) break;
        const auto code = [&](std::size_t col) { return cells[2 * (row * page_columns + col)]; };
        // Trimming starts at the cut, so blanks that the cut leaves at the end go too. Attributes
        // are not looked at.
        std::size_t end = width;
        while (end > 0 && (code(end - 1) == ' ' || code(end - 1) == 0)) --end;
        for (std::size_t col = 0; col < end; ++col) {
            const std::uint8_t c = code(col);
            if (charset == text_charset::ascii)
                out += c == 0 ? ' ' : cp437_to_ascii(c);
            else
                append_utf8(out, c == 0 ? U' ' : cp437_to_unicode(c));
        }
        out += '\n';
    }
    return out;
}

std::string text_as_utf8(std::span<const std::uint8_t> cells, int rows) {
    return text_as(cells, rows, text_charset::utf8);
}

}  // namespace monitor
