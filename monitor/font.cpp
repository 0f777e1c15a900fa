// PSF fonts: version 1 (magic 36h 04h, 4-byte header, 256 or 512 glyphs, height = bytes
// a glyph, width 8, Unicode table of 16-bit little-endian code points) and version 2
// (magic 72h B5h 4Ah 86h, 32-byte header of little-endian words, Unicode table in UTF-8).
// In both tables each glyph's entry ends with a terminator (FFFFh / FFh); a combining
// sequence after the separator (FFFEh / FEh) names a composed character, which code page
// 437 never needs, so sequences are skipped.
//
// Every field is checked against the bytes actually given before it is used.
#include "monitor/font.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace monitor {

namespace {

// Code page 437 as the public IBM PC charts draw it.
constexpr char32_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

font_load failure(std::string_view name, const std::string& why) {
    font_load r;
    r.error = "font " + std::string(name) + ": " + why;
    return r;
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Which glyph each CP437 code shows; -1 where the table names none.
struct code_map {
    int glyph[256];
    code_map() { std::fill(std::begin(glyph), std::end(glyph), -1); }
};

// Sorted (code point, code) pairs, so that each table entry costs one binary search.
struct unicode_index {
    std::pair<char32_t, std::uint8_t> by_point[256];
    unicode_index() {
        for (int c = 0; c < 256; ++c) by_point[c] = {cp437[c], std::uint8_t(c)};
        std::sort(std::begin(by_point), std::end(by_point));
    }
    void note(char32_t point, int glyph, code_map& map) const {
        auto it = std::lower_bound(std::begin(by_point), std::end(by_point),
                                   std::pair<char32_t, std::uint8_t>{point, 0});
        if (it != std::end(by_point) && it->first == point && map.glyph[it->second] < 0)
            map.glyph[it->second] = glyph;
    }
};

// PSF1 table: per glyph, 16-bit code points up to FFFFh; FFFEh starts sequences.
bool read_psf1_table(const std::uint8_t* p, std::size_t size, int glyphs, code_map& map) {
    const unicode_index index;
    std::size_t at = 0;
    for (int g = 0; g < glyphs; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > size) return false;
            const std::uint16_t u = std::uint16_t(p[at] | p[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE)
                in_sequence = true;
            else if (!in_sequence)
                index.note(u, g, map);
        }
    }
    return true;
}

// PSF2 table: per glyph, UTF-8 code points up to FFh; FEh starts sequences. Bytes that
// are not valid UTF-8 are stepped over: they cannot name a CP437 character anyway.
bool read_psf2_table(const std::uint8_t* p, std::size_t size, std::uint32_t glyphs, code_map& map) {
    const unicode_index index;
    std::size_t at = 0;
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at >= size) return false;
            const std::uint8_t b = p[at];
            if (b == 0xFF) {
                ++at;
                break;
            }
            if (b == 0xFE) {
                in_sequence = true;
                ++at;
                continue;
            }
            int extra = b < 0x80             ? 0
                        : (b & 0xE0) == 0xC0 ? 1
                        : (b & 0xF0) == 0xE0 ? 2
                        : (b & 0xF8) == 0xF0 ? 3
                                             : -1;
            if (extra < 0 || at + 1 + std::size_t(extra) > size) {
                ++at;
                continue;
            }
            char32_t u = extra == 0 ? b : b & (0x3F >> extra);
            bool valid = true;
            for (int k = 1; k <= extra; ++k) {
                const std::uint8_t c = p[at + std::size_t(k)];
                if ((c & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                u = u << 6 | (c & 0x3F);
            }
            if (!valid) {
                ++at;
                continue;
            }
            at += 1 + std::size_t(extra);
            // Glyph indexes fit in int: the glyph count was checked against the file size.
            if (!in_sequence) index.note(u, int(g), map);
        }
    }
    return true;
}

// Copies 16-byte glyphs into CP437 order, by the map when there is one.
font place_glyphs(const std::uint8_t* glyph_data, std::uint32_t glyphs, const code_map* map) {
    glyph_rows rows{};
    std::uint16_t missing = 0;
    for (int c = 0; c < 256; ++c) {
        const long g = map ? map->glyph[c] : (std::uint32_t(c) < glyphs ? c : -1);
        if (g < 0) {
            // NUL shows nothing on a PC, so a font has no reason to map it.
            if (c != 0) ++missing;
            continue;
        }
        std::memcpy(rows[c].data(), glyph_data + std::size_t(g) * 16, 16);
    }
    font f = font_from_rows(rows);
    f.missing_glyphs = missing;
    return f;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) { return cp437[code]; }

font font_from_rows(const glyph_rows& rows) {
    font f;
    f.rows = rows;
    for (int c = 0; c < 256; ++c) {
        const bool box = c >= 0xC0 && c <= 0xDF;
        for (int line = 0; line < 16; ++line) {
            const std::uint8_t bits = rows[c][line];
            std::uint16_t dots = 0;
            for (int x = 0; x < 8; ++x)
                if (bits & (0x80 >> x)) dots |= std::uint16_t(1u << x);
            f.cells[0][c][line] = dots;
            f.cells[1][c][line] = box && (bits & 1) ? std::uint16_t(dots | 1u << 8) : dots;
        }
    }
    return f;
}

font_load parse_font(const std::uint8_t* p, std::size_t size, std::string_view name) {
    if (size < 4) return failure(name, "not a PSF font (only " + std::to_string(size) + " bytes)");
    if (p[0] == 0x36 && p[1] == 0x04) {
        const std::uint8_t mode = p[2], height = p[3];
        const std::uint32_t glyphs = (mode & 0x01) ? 512 : 256;
        if (height != 16)
            return failure(name, "glyphs are 8x" + std::to_string(height) + ", not 8x16");
        const std::size_t needed = 4 + std::size_t(glyphs) * height;
        if (size < needed)
            return failure(name, "truncated: " + std::to_string(glyphs) + " glyphs need " +
                                     std::to_string(needed) + " bytes, the file has " +
                                     std::to_string(size));
        font_load r;
        if (mode & 0x06) {
            code_map map;
            if (!read_psf1_table(p + needed, size - needed, int(glyphs), map))
                return failure(name, "truncated Unicode table");
            r.value = place_glyphs(p + 4, glyphs, &map);
        } else {
            r.value = place_glyphs(p + 4, glyphs, nullptr);
        }
        return r;
    }
    if (le32(p) == 0x864AB572) {
        if (size < 32) return failure(name, "truncated PSF2 header");
        const std::uint32_t version = le32(p + 4), header = le32(p + 8), flags = le32(p + 12),
                            glyphs = le32(p + 16), bytes = le32(p + 20), height = le32(p + 24),
                            width = le32(p + 28);
        if (version != 0) return failure(name, "unknown PSF2 version " + std::to_string(version));
        if (header < 32 || header > size)
            return failure(name, "header size " + std::to_string(header) + " is out of range");
        if (width != 8 || height != 16)
            return failure(name, "glyphs are " + std::to_string(width) + "x" +
                                     std::to_string(height) + ", not 8x16");
        if (bytes != 16)
            return failure(name, "8x16 glyphs of " + std::to_string(bytes) + " bytes each");
        if (glyphs == 0) return failure(name, "no glyphs");
        // Divide rather than multiply: a count near 2^32 must not wrap into a small size.
        if (glyphs > (size - header) / bytes)
            return failure(name, "truncated: " + std::to_string(glyphs) + " glyphs do not fit in " +
                                     std::to_string(size) + " bytes");
        const std::size_t table = header + std::size_t(glyphs) * bytes;
        font_load r;
        if (flags & 1) {
            code_map map;
            if (!read_psf2_table(p + table, size - table, glyphs, map))
                return failure(name, "truncated Unicode table");
            r.value = place_glyphs(p + header, glyphs, &map);
        } else {
            r.value = place_glyphs(p + header, glyphs, nullptr);
        }
        return r;
    }
    return failure(name, "not a PSF font (wrong magic number)");
}

}  // namespace monitor
