#include "monitor/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An 80-column page of `rows` rows, blank but for `text` written from (row, col), every
// attribute byte set so that a mix-up of the two bytes shows.
std::vector<std::uint8_t> page(int rows, int row, int col, const std::string& text) {
    std::vector<std::uint8_t> cells(std::size_t(rows) * 160);
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x4E;
    for (std::size_t i = 0; i < text.size(); ++i)
        cells[2 * (std::size_t(row) * 80 + std::size_t(col) + i)] = std::uint8_t(text[i]);
    return cells;
}

TEST(text_as_utf8, keeps_leading_blanks_and_drops_trailing_ones) {
    const auto cells = page(3, 1, 4, "ab c");
    EXPECT_EQ(monitor::text_as_utf8(cells, 3), "\n    ab c\n\n");
    EXPECT_EQ(monitor::text_as_utf8(cells, 2), "\n    ab c\n");
    EXPECT_EQ(monitor::text_as_utf8(cells, 0), "");
    EXPECT_EQ(monitor::text_as_utf8(cells, 5), "\n    ab c\n\n") << "rows past the page";
}

TEST(text_as_utf8, draws_cp437_as_the_screen_font_does) {
    // 00h is blank like a space; 01h is the smiley (3 bytes); DBh the full block; E1h sharp s
    // (2 bytes); a trailing 00h counts as blank.
    auto cells = page(1, 0, 0, std::string("A\0\x01\xDB\xE1", 5));
    cells[2 * 79] = 0;
    EXPECT_EQ(monitor::text_as_utf8(cells, 1), "A \u263A\u2588\u00DF\n");
}

TEST(text_as_utf8, a_full_row_keeps_its_last_column) {
    const std::string row(80, 'x');
    EXPECT_EQ(monitor::text_as_utf8(page(1, 0, 0, row), 1), row + "\n");
}

TEST(text_as, ascii_stands_in_for_every_code_outside_it) {
    // The page's own: rules, half blocks, small squares and dots, alpha.
    const auto cells = page(1, 0, 0, "\xC4\xCD\xDF\xDC\xFE\xF9\xFA\xE0 \xB3\xDA\x82\x01");
    EXPECT_EQ(monitor::text_as(cells, 1, monitor::text_charset::ascii), "-=\"_#..a |+e@\n");
    for (int c = 0; c < 256; ++c) {
        const char a = monitor::cp437_to_ascii(std::uint8_t(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "code " << c << " has no printable stand-in";
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(a, char(c));
        }
    }
}

TEST(text_as, cuts_each_row_to_the_columns_asked) {
    const std::string row =
        "0123456789" + std::string(60, '-') + "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
    const auto cells = page(2, 0, 0, row);
    EXPECT_EQ(monitor::text_as(cells, 2, monitor::text_charset::ascii, 12), "0123456789--\n\n");
    EXPECT_EQ(monitor::text_as(cells, 1, monitor::text_charset::utf8, 72),
              "0123456789" + std::string(60, '-') + "\u2588\u2588\n")
        << "a cell is a column in UTF-8 too";
    EXPECT_EQ(monitor::text_as(cells, 1, monitor::text_charset::ascii, 0), "\n");
    EXPECT_EQ(monitor::text_as(cells, 1, monitor::text_charset::ascii, 200).size(), 81u);
}

}  // namespace
