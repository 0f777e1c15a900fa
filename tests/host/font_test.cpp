/*
 * Checks how PSF console fonts, plain or gzipped, become 16-line glyphs indexed by CP437 code, and
 * how those become cells nine dots wide. Helpers build PSF1 and PSF2 images byte by byte, with
 * glyphs filled so that a single line tells which glyph ended up at a code. Most tests write such
 * an image to a scratch directory and load it by path; the shortening test hands the bytes
 * straight to the parser. Damaged input must give a one-line error that names the file.
 */
#include "host/font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/host/scratch_dir.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using host_test::scratch_dir;

// Appends the least significant byte first, the order PSF2 uses: 32 becomes 20h 00h 00h 00h.
void put32(bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A PSF1 font of 256 glyphs whose every line holds the glyph's own number.
bytes psf1_font(std::uint8_t mode = 0, std::uint8_t height = 16) {
    // The four header bytes are the two of the PSF1 magic, the mode and the glyph height. With 16
    // lines the whole font is 4 + 256 * 16 = 4100 bytes.
    bytes b{0x36, 0x04, mode, height};
    for (int g = 0; g < 256; ++g)
        for (int line = 0; line < height; ++line) b.push_back(std::uint8_t(g));
    return b;
}

bytes psf2_header(std::uint32_t glyphs, std::uint32_t flags, std::uint32_t width = 8,
                  std::uint32_t height = 16, std::uint32_t header = 32) {
    bytes b{0x72, 0xB5, 0x4A, 0x86};
    put32(b, 0);
    put32(b, header);
    put32(b, flags);
    put32(b, glyphs);
    // Bytes per glyph: a line is rounded up to whole bytes, so 8 x 16 takes 16 bytes and 9 x 16
    // takes 32.
    put32(b, height * ((width + 7) / 8));
    put32(b, height);
    put32(b, width);
    // The magic and seven fields fill 32 bytes, so this adds zeros only if a longer header was
    // asked for.
    b.resize(header, 0);
    return b;
}

// Three glyphs filled with 11h, 22h, 33h and a Unicode table that names them out of
// CP437 order, in one-, two- and three-byte UTF-8 and with a combining sequence.
bytes psf2_mapped_font() {
    // Flag 1 announces the Unicode table. In it FFh ends a glyph's entry, and FEh starts a
    // sequence of several characters.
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

// The font is loaded once, on first use, and the static keeps the returned reference valid. Called
// without a path, load_font needs a font installed in one of its default places.
const host::font& real_font() {
    static const host::font_load loaded = host::load_font();
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return loaded.value;
}

TEST(Cp437, IsOneToOneWithThePcSymbols) {
    // A set drops duplicates, so a size of 256 proves that no two codes share a character.
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) seen.insert(host::cp437_to_unicode(std::uint8_t(c)));
    EXPECT_EQ(seen.size(), 256u);
    const std::pair<int, char32_t> known[] = {
        {0x01, 0x263A}, {0x0F, 0x263C}, {0x41, 'A'},    {0x7F, 0x2302}, {0x9E, 0x20A7},
        {0xB3, 0x2502}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
    };
    for (auto [code, point] : known)
        EXPECT_EQ(host::cp437_to_unicode(std::uint8_t(code)), point) << "code " << code;
}

TEST(ConsoleFont, HasTheVgaGlyphs) {
    const host::font& f = real_font();
    EXPECT_EQ(f.missing_glyphs, 0);
    // In rows the highest bit is the leftmost dot, the reverse of the cells below. The tip of the
    // A, 10h, is a single dot.
    const host::glyph_rows::value_type letter_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                                   0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(f.rows['A'], letter_a);
    // C4h, the horizontal box line, is a single full line across the cell, nine dots wide
    // when line graphics are on.
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(f.rows[0xC4][line], line == 7 ? 0xFF : 0x00) << "line " << line;
        // The first index of cells is 1 with line graphics on and 0 without. The line at 7 is
        // 1FFh, nine dots, in one and 0FFh, eight dots, in the other.
        EXPECT_EQ(f.cells[1][0xC4][line], line == 7 ? 0x1FF : 0) << "line " << line;
        EXPECT_EQ(f.cells[0][0xC4][line], line == 7 ? 0x0FF : 0) << "line " << line;
    }
}

// Bit 0 of a cell line is the leftmost dot; the ninth dot copies the eighth only for
// C0h-DFh, and only with line graphics on.
TEST(FontCells, NinthColumnFollowsTheLineGraphicsRange) {
    host::glyph_rows rows{};
    // 81h reads the same from both ends, so the reversed bit order of the cells leaves it alone.
    // Whatever appears in bit 8 must then be the copied dot: 081h becomes 181h.
    for (auto& g : rows) g.fill(0x81);  // leftmost and rightmost dot
    const host::font f = host::font_from_rows(rows);
    for (int c = 0; c < 256; ++c) {
        const bool box = c >= 0xC0 && c <= 0xDF;
        EXPECT_EQ(f.cells[0][c][5], 0x081) << "code " << c;
        EXPECT_EQ(f.cells[1][c][5], box ? 0x181 : 0x081) << "code " << c;
    }
}

TEST(FontLoad, Psf1WithoutTableIsInCodeOrder) {
    scratch_dir dir;
    const host::font_load r = host::load_font(dir.write("plain.psf", psf1_font()));
    ASSERT_TRUE(r.ok()) << r.error;
    for (int c : {0x00, 0x41, 0xC4, 0xFF}) EXPECT_EQ(r.value.rows[c][9], c);
    EXPECT_EQ(r.value.missing_glyphs, 0);
}

TEST(FontLoad, Psf1TableMovesGlyphsToTheirCodes) {
    // Mode 02h says that a Unicode table follows the glyphs.
    bytes b = psf1_font(0x02);
    for (int g = 0; g < 256; ++g) {
        // glyph g shows the character of code 255 - g; glyph 0 names nothing
        const char32_t u = host::cp437_to_unicode(std::uint8_t(255 - g));
        // Characters are 16 bits wide, low byte first, and FFFFh ends each glyph's entry.
        if (g != 0) b.insert(b.end(), {std::uint8_t(u), std::uint8_t(u >> 8)});
        b.insert(b.end(), {0xFF, 0xFF});
    }
    scratch_dir dir;
    const host::font_load r = host::load_font(dir.write_gzip("table.psf.gz", b));
    ASSERT_TRUE(r.ok()) << r.error;
    // Code 01h is named by glyph 255 - 1 = 254, whose lines all hold 254.
    EXPECT_EQ(r.value.rows[0x01][0], 254);
    EXPECT_EQ(r.value.rows[0xC4][0], 255 - 0xC4);
    EXPECT_EQ(r.value.rows[0xFF][0], 0) << "code FFh is named by no glyph: blank";
    EXPECT_EQ(r.value.missing_glyphs, 1);
}

TEST(FontLoad, Psf2TableDecodesUtf8AndSkipsSequences) {
    const bytes b = psf2_mapped_font();
    scratch_dir dir;
    // The same bytes are loaded plain and compressed, and both must give the same glyphs.
    for (const std::string& path : {dir.write("m.psf", b), dir.write_gzip("m.psf.gz", b)}) {
        const host::font_load r = host::load_font(path);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value.rows['A'][3], 0x11) << path;
        EXPECT_EQ(r.value.rows[0xE0][3], 0x22) << path;
        EXPECT_EQ(r.value.rows[0xDB][3], 0x22) << path;
        EXPECT_EQ(r.value.rows[0x01][3], 0x33) << path;
        // 'B' occurs only inside the combining sequence of glyph 0, so its code has to stay blank.
        EXPECT_EQ(r.value.rows['B'][3], 0x00) << path;
        EXPECT_EQ(r.value.missing_glyphs, 255 - 4) << path;
    }
}

// The message must give the path that was tried and tell the user which package to install.
TEST(FontLoad, MissingFileNamesThePackage) {
    scratch_dir dir;
    const std::string path = dir.path("absent.psf.gz");
    const host::font_load r = host::load_font(path);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("(install the console-data package)"), std::string::npos) << r.error;
}

TEST(FontLoad, BrokenFilesAreOneLineErrors) {
    const bytes good_psf1 = psf1_font();
    // Claims 4,294,967,295 glyphs with just 64 bytes behind the header, so the count must be held
    // against the size before it is used.
    bytes huge_count = psf2_header(0xFFFFFFFF, 0);
    huge_count.insert(huge_count.end(), 64, 0);
    bytes cut_table = psf2_mapped_font();
    // Removes the end mark and the last byte of U+263A, so the table breaks off in the middle of a
    // character.
    cut_table.resize(cut_table.size() - 2);
    bytes psf1_cut_table = psf1_font(0x02);
    // One entry where 256 are needed.
    psf1_cut_table.insert(psf1_cut_table.end(), {0x41, 0x00, 0xFF, 0xFF});
    bytes bad_header_size = psf2_header(1, 0);
    // Bytes 8 to 11 hold the header size. It becomes 7F00FFFFh, far beyond the end of the file.
    bad_header_size[8] = 0xFF, bad_header_size[9] = 0xFF, bad_header_size[11] = 0x7F;
    bad_header_size.insert(bad_header_size.end(), 16, 0);
    // The ten-byte gzip header is intact, so the file is taken for gzip and the error has to come
    // from the data after it.
    bytes bad_gzip{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0, 0x03};
    bad_gzip.insert(bad_gzip.end(), 40, 0xA5);

    struct case_ {
        const char* name;
        bytes contents;
        // Whether the contents are compressed when written. It is false for "bad-gzip", whose
        // bytes must reach the file as they stand.
        bool gzip;
        const char* says;
    };
    const case_ cases[] = {
        {"empty", {}, false, "not a PSF font"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, false, "wrong magic"},
        {"empty-gzip", {}, true, "not a PSF font"},
        {"psf1-cut", bytes(good_psf1.begin(), good_psf1.begin() + 1000), false, "truncated"},
        {"psf1-cut-gzip", bytes(good_psf1.begin(), good_psf1.begin() + 3), true, "only 3 bytes"},
        {"psf1-8x8", psf1_font(0, 8), false, "8x8"},
        {"psf1-table-cut", psf1_cut_table, false, "truncated Unicode table"},
        {"psf2-header-cut", bytes(huge_count.begin(), huge_count.begin() + 20), false,
         "truncated PSF2 header"},
        {"psf2-huge-count", huge_count, false, "do not fit"},
        {"psf2-header-size", bad_header_size, false, "out of range"},
        {"psf2-9x16", psf2_header(1, 0, 9, 16), false, "9x16"},
        {"psf2-no-glyphs", psf2_header(0, 0), false, "no glyphs"},
        {"psf2-table-cut", cut_table, false, "truncated Unicode table"},
        {"bad-gzip", bad_gzip, false, "bad gzip data"},
    };
    scratch_dir dir;
    for (const case_& c : cases) {
        const std::string path =
            c.gzip ? dir.write_gzip(c.name, c.contents) : dir.write(c.name, c.contents);
        const host::font_load r = host::load_font(path);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(path), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name << ": " << r.error;
    }
}

// Every field is checked against the bytes actually there: each cut of a font short of
// its end is refused, never read past.
TEST(FontParse, EveryShortenedFontIsRefused) {
    bytes psf1 = psf1_font(0x02);
    // Glyph g names the character with number g, which completes the table with four bytes a
    // glyph.
    for (int g = 0; g < 256; ++g) psf1.insert(psf1.end(), {std::uint8_t(g), 0x00, 0xFF, 0xFF});
    for (const bytes& whole : {psf1, psf2_mapped_font()}) {
        // The whole font must parse first; otherwise the refusals below would prove nothing about
        // the cuts.
        ASSERT_TRUE(host::parse_font(whole.data(), whole.size(), "whole").ok());
        for (std::size_t size = 0; size < whole.size(); ++size) {
            // A copy of its own, not a smaller size over the full data, so that a read past the
            // end really leaves the buffer.
            const bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(host::parse_font(cut.data(), cut.size(), "cut").ok()) << size;
        }
    }
}

TEST(FontLoad, GzipCutShortIsAnError) {
    scratch_dir dir;
    const std::string whole = dir.write_gzip("whole.psf.gz", psf1_font());
    bytes compressed = host_test::read_file(whole);
    // Half the file keeps the gzip header but ends inside the compressed data.
    compressed.resize(compressed.size() / 2);
    const std::string path = dir.write("half.psf.gz", compressed);
    const host::font_load r = host::load_font(path);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("bad gzip data"), std::string::npos) << r.error;
}

TEST(FontLoad, RefusesFilesFarLargerThanAFont) {
    scratch_dir dir;
    bytes big = psf1_font();
    // The file begins with a good font, followed by zeros up to 3 MiB. Zeros compress to very
    // little, so the limit has to apply to the unpacked size.
    big.resize(3 << 20, 0);
    const host::font_load r = host::load_font(dir.write_gzip("big.psf.gz", big));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
}

}  // namespace
