// The text mode's character generator: 256 glyphs of 8 x 16 dots in code page 437 order,
// parsed from the bytes of a console font in PSF format (version 1 or 2); reading the
// file, gzip-compressed or not, is the host's (host/run/font_file.h).
//
// A font with a Unicode table has its glyphs found by the code point of each CP437 code;
// one without is taken to be in CP437 order already (glyph index = code). Nothing here
// throws: every failure comes back as a one-line message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor {

using glyph_rows = std::array<std::array<std::uint8_t, 16>, 256>;

struct font {
    // rows[code][line]: the glyph's eight dots on that line, bit 7 the leftmost.
    glyph_rows rows{};
    // cells[line_graphics][code][line]: the nine dots of a text cell's line, bit 0 the
    // leftmost. The ninth dot is background, except for codes C0h-DFh when line graphics
    // are on (cells[1]), where it repeats the eighth so that box lines join up.
    std::array<std::array<std::array<std::uint16_t, 16>, 256>, 2> cells{};
    // CP437 codes the font's Unicode table had no glyph for; they are drawn blank.
    std::uint16_t missing_glyphs = 0;
};

// A font, or the reason there is none (then `error` is not empty and `value` is blank).
struct font_load {
    font value;
    std::string error;

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// Reads a PSF font from memory; `name` is how messages refer to it.
font_load parse_font(const std::uint8_t* bytes, std::size_t size, std::string_view name);

// A font from glyph bitmaps already in CP437 order, with its text cells worked out.
font font_from_rows(const glyph_rows& rows);

// The Unicode code point of a CP437 code, as the IBM PC draws it: 01h-1Fh and 7Fh are
// the symbols of the screen font (smileys, card suits, arrows, the house), not controls.
char32_t cp437_to_unicode(std::uint8_t code);

}  // namespace monitor
