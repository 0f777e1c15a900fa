#include "monitor/font.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/monitor/font_fixtures.h"

namespace {

using namespace font_fixtures;

TEST(cp437, is_one_to_one_with_the_pc_symbols) {
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) seen.insert(monitor::cp437_to_unicode(std::uint8_t(c)));
    EXPECT_EQ(seen.size(), 256u);
    const std::pair<int, char32_t> known[] = {
        {0x01, 0x263A}, {0x0F, 0x263C}, {0x41, 'A'},    {0x7F, 0x2302}, {0x9E, 0x20A7},
        {0xB3, 0x2502}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
    };
    for (auto [code, point] : known)
        EXPECT_EQ(monitor::cp437_to_unicode(std::uint8_t(code)), point) << "code " << code;
}

// Bit 0 of a cell line is the leftmost dot; the ninth dot copies the eighth only for
// C0h-DFh, and only with line graphics on.
TEST(font_cells, ninth_column_follows_the_line_graphics_range) {
    monitor::glyph_rows rows{};
    for (auto& g : rows) g.fill(0x81);  // leftmost and rightmost dot
    const monitor::font f = monitor::font_from_rows(rows);
    for (int c = 0; c < 256; ++c) {
        const bool box = c >= 0xC0 && c <= 0xDF;
        EXPECT_EQ(f.cells[0][c][5], 0x081) << "code " << c;
        EXPECT_EQ(f.cells[1][c][5], box ? 0x181 : 0x081) << "code " << c;
    }
}

TEST(font_parse, psf1_without_table_is_in_code_order) {
    const bytes b = psf1_font();
    const monitor::font_load r = monitor::parse_font(b.data(), b.size(), "plain");
    ASSERT_TRUE(r.ok()) << r.error;
    for (int c : {0x00, 0x41, 0xC4, 0xFF}) EXPECT_EQ(r.value.rows[c][9], c);
    EXPECT_EQ(r.value.missing_glyphs, 0);
}

TEST(font_parse, psf1_table_moves_glyphs_to_their_codes) {
    bytes b = psf1_font(0x02);
    for (int g = 0; g < 256; ++g) {
        // glyph g shows the character of code 255 - g; glyph 0 names nothing
        const char32_t u = monitor::cp437_to_unicode(std::uint8_t(255 - g));
        if (g != 0) b.insert(b.end(), {std::uint8_t(u), std::uint8_t(u >> 8)});
        b.insert(b.end(), {0xFF, 0xFF});
    }
    const monitor::font_load r = monitor::parse_font(b.data(), b.size(), "table");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.rows[0x01][0], 254);
    EXPECT_EQ(r.value.rows[0xC4][0], 255 - 0xC4);
    EXPECT_EQ(r.value.rows[0xFF][0], 0) << "code FFh is named by no glyph: blank";
    EXPECT_EQ(r.value.missing_glyphs, 1);
}

// Every field is checked against the bytes actually there: each cut of a font short of
// its end is refused, never read past.
TEST(font_parse, every_shortened_font_is_refused) {
    bytes psf1 = psf1_font(0x02);
    for (int g = 0; g < 256; ++g) psf1.insert(psf1.end(), {std::uint8_t(g), 0x00, 0xFF, 0xFF});
    for (const bytes& whole : {psf1, psf2_mapped_font()}) {
        ASSERT_TRUE(monitor::parse_font(whole.data(), whole.size(), "whole").ok());
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(monitor::parse_font(cut.data(), cut.size(), "cut").ok()) << size;
        }
    }
}

}  // namespace
