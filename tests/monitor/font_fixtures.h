// Small PSF fonts built in memory, for the font parser's and the font file's tests.
#pragma once

#include <cstdint>
#include <vector>

namespace font_fixtures {

using bytes = std::vector<std::uint8_t>;

inline void put32(bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A PSF1 font of 256 glyphs whose every line holds the glyph's own number.
inline bytes psf1_font(std::uint8_t mode = 0, std::uint8_t height = 16) {
    bytes b{0x36, 0x04, mode, height};
    for (int g = 0; g < 256; ++g)
        for (int line = 0; line < height; ++line) b.push_back(std::uint8_t(g));
    return b;
}

inline bytes psf2_header(std::uint32_t glyphs, std::uint32_t flags, std::uint32_t width = 8,
                         std::uint32_t height = 16, std::uint32_t header = 32) {
    bytes b{0x72, 0xB5, 0x4A, 0x86};
    put32(b, 0);
    put32(b, header);
    put32(b, flags);
    put32(b, glyphs);
    put32(b, height * ((width + 7) / 8));
    put32(b, height);
    put32(b, width);
    b.resize(header, 0);
    return b;
}

// Three glyphs filled with 11h, 22h, 33h and a Unicode table that names them out of
// CP437 order, in one-, two- and three-byte UTF-8 and with a combining sequence.
inline bytes psf2_mapped_font() {
    bytes b = psf2_header(3, 1);
    for (std::uint8_t fill : {0x11, 0x22, 0x33}) b.insert(b.end(), 16, fill);
    // glyph 0: 'A', then the sequence B + combining acute, which must not claim 'B'
    b.insert(b.end(), {0x41, 0xFE, 0x42, 0xCC, 0x81, 0xFF});
    // glyph 1: U+03B1 alpha (E0h) and U+2588 full block (DBh)
    b.insert(b.end(), {0xCE, 0xB1, 0xE2, 0x96, 0x88, 0xFF});
    // glyph 2: 'A' again (the first glyph naming a character wins) and U+263A (01h)
    b.insert(b.end(), {0x41, 0xE2, 0x98, 0xBA, 0xFF});
    return b;
}

}  // namespace font_fixtures
