// The DOS console's rules on the text page: control bytes, tabs, wrap and scroll.
#include "platform/emulated/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace {

using emu::console_put;
using emu::cursor_pos;

// A text page with guard bytes on both sides, fresh as mode 03h leaves it.
class console_test : public ::testing::Test {
protected:
    static constexpr std::size_t guard = 64;
    static constexpr std::uint8_t guard_byte = 0xA5;
    // 80 columns by 25 rows at two bytes a cell make the 4000 bytes of the page.
    std::array<std::uint8_t, 4000 + 2 * guard> bytes{};
    cursor_pos cursor;

    // The cursor is left where it was, so a test that calls this again in a loop has to place it
    // through put_at. The guard byte goes everywhere first, then the blank cells overwrite the
    // page between the guards.
    void SetUp() override {
        bytes.fill(guard_byte);
        for (int i = 0; i < 4000; i += 2) page()[i] = ' ', page()[i + 1] = 0x07;
    }
    std::uint8_t* page() { return bytes.data() + guard; }
    // A cell is a character byte followed by its attribute, 160 bytes a row: row 24, column 79 has
    // its character at offset 3998 and its attribute at 3999.
    std::uint8_t& ch(int row, int col) { return page()[row * 160 + col * 2]; }
    std::uint8_t& attr(int row, int col) { return page()[row * 160 + col * 2 + 1]; }
    std::string row_text(int row) {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char(ch(row, c));
        return s;
    }
    void put(std::string_view s) { console_put(page(), cursor, s); }
    // Positions off the page, such as row 200 or column 255, pass through unchanged, so a test can
    // start the console from them.
    void put_at(int row, int col, std::string_view s) {
        cursor = {std::uint8_t(row), std::uint8_t(col)};
        put(s);
    }
    bool guards_intact() const {
        for (std::size_t i = 0; i < guard; ++i)
            if (bytes[i] != guard_byte || bytes[bytes.size() - 1 - i] != guard_byte) return false;
        return true;
    }
};

TEST_F(console_test, control_bytes_and_tabs_move_the_cursor) {
    struct move_case {
        int row, col;
        std::string bytes;
        int want_row, want_col;
    };
    // Filling column 79 moves the cursor to the next row at once, not when the next character
    // comes, so "x\n" from column 79 ends two rows down. A tab runs to the next multiple of 8:
    // from 71 it stops at 72, and from 72 it reaches 80 and wraps.
    const move_case cases[] = {
        {3, 40, "\n", 4, 0},
        {3, 40, "\r", 3, 0},
        {3, 40, "\b", 3, 39},
        {3, 0, "\b", 3, 0},
        {3, 40, "\a", 3, 40},
        {3, 40, "ab\b\bc", 3, 41},
        {3, 0, "\t", 3, 8},
        {3, 1, "\t", 3, 8},
        {3, 7, "\t", 3, 8},
        {3, 8, "\t", 3, 16},
        {3, 71, "\t", 3, 72},
        {3, 72, "\t", 4, 0},
        {3, 79, "\t", 4, 0},
        {3, 0, "\t\t\t\t", 3, 32},
        {3, 5, "x\t", 3, 8},
        {3, 0, std::string(80, 'x'), 4, 0},
        {3, 0, std::string(81, 'x'), 4, 1},
        {3, 79, "x", 4, 0},
        {3, 79, "x\n", 5, 0},
        {3, 78, "\x1b\x01", 4, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        put_at(c.row, c.col, c.bytes);
        EXPECT_EQ(cursor.row, c.want_row)
            << "from " << c.row << "," << c.col << " bytes " << c.bytes.size();
        EXPECT_EQ(cursor.col, c.want_col)
            << "from " << c.row << "," << c.col << " bytes " << c.bytes.size();
    }
}

// The explicit lengths, 8 and 10, keep the NUL from ending the strings early. Five glyphs fill
// columns 0 to 4, the tab writes spaces to 5, 6 and 7, and Z replaces the last of these.
TEST_F(console_test, glyphs_and_tab_spaces_keep_the_cells_attributes) {
    for (int c = 0; c < 80; ++c) ch(2, c) = '#', attr(2, c) = std::uint8_t(0x10 + c);
    // Every byte but the console's own controls is a glyph, NUL and ESC included.
    put_at(2, 0, std::string("A\x00\x1b\x7f\xff\t\bZ", 8));
    EXPECT_EQ(row_text(2).substr(0, 10), std::string("A\x00\x1b\x7f\xff  Z##", 10));
    for (int c = 0; c < 80; ++c) EXPECT_EQ(attr(2, c), 0x10 + c) << c;
    // The backspace stepped back onto the tab's last space, erasing nothing; Z went there.
    EXPECT_EQ(cursor.col, 8);
}

TEST_F(console_test, leaving_the_bottom_row_scrolls_with_the_attribute_under_the_cursor) {
    struct scroll_case {
        const char* what;
        int col;
        std::string bytes;
        int attr_col;  // the cell whose attribute the new row takes
        int want_col;
    };
    // The attribute comes from where the cursor stands as the page scrolls. The tab from 75 first
    // writes through column 79, and of the 15 Qs ten finish the old row and five start the new
    // one. A newline goes to column 0 before it scrolls, so the starting column 30 plays no part.
    const scroll_case cases[] = {
        {"character in column 79", 79, "x", 79, 0},
        {"newline (carriage return first)", 30, "\n", 0, 0},
        {"tab across column 79", 75, "\t", 79, 0},
        {"text running on", 70, std::string(15, 'Q'), 79, 5},
    };
    for (const auto& c : cases) {
        SetUp();
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col)
                ch(r, col) = std::uint8_t('a' + r), attr(r, col) = std::uint8_t(r);
        // The other cells hold attributes 0 to 24, so 0x5E across the new row can only have come
        // from this cell.
        attr(24, c.attr_col) = 0x5E;
        put_at(24, c.col, c.bytes);
        EXPECT_EQ(ch(0, 0), 'b') << c.what;
        EXPECT_EQ(ch(23, 0), 'y') << c.what;
        EXPECT_EQ(attr(23, 40), 24) << c.what;
        int expected_chars = 0, filled = 0;
        for (int col = 0; col < 80; ++col) {
            // Only the text that runs on leaves Qs in the new row, in columns 0 to 4; in the other
            // cases want_col is 0 and the whole row must be blank.
            expected_chars += ch(24, col) == (col < c.want_col ? 'Q' : ' ');
            filled += attr(24, col) == 0x5E;
        }
        EXPECT_EQ(expected_chars, 80) << c.what;
        EXPECT_EQ(filled, 80) << c.what;
        EXPECT_EQ(cursor.row, 24) << c.what;
        EXPECT_EQ(cursor.col, c.want_col) << c.what;
    }
}

TEST_F(console_test, a_fresh_page_scrolls_in_light_grey) {
    put_at(24, 0, "last\n");
    EXPECT_EQ(row_text(23).substr(0, 4), "last");
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(ch(24, col), ' ');
        EXPECT_EQ(attr(24, col), 0x07);
    }
}

// A page of full-width rows lays itself out with no newline between them: every row
// that comes to exactly 80 columns leaves the cursor at the start of the next one, so
// the tabs of the next row expand from column 0.
TEST_F(console_test, rows_of_80_columns_need_no_newline) {
    const std::string rule = "=" + std::string(78, '-') + "=";
    const std::string head = "\n\n\n\n" + rule;
    const std::string tab_row = "\t" + std::string(72, 't');
    const std::string four_tabs = "\t\t\t\t" + std::string(44, 'f') + "    ";
    const std::string full(80, 'w');
    const std::string last = std::string(57, 'z') + "\n";
    // Every print but the last ends by filling column 79: tab_row is 8 + 72 columns and four_tabs
    // 32 + 44 + 4. The newlines in head put the first rule on row 4, so the second, the fifteenth
    // print, lands on row 18, and sixteen prints end on row 20.
    const std::string prints[] = {head,    tab_row, tab_row,        full,    full,    full,
                                  tab_row, tab_row, tab_row,        tab_row, tab_row, four_tabs,
                                  full,    full,    head.substr(4), last};
    int row = 4;
    for (const auto& p : prints) {
        put(p);
        ++row;
        EXPECT_EQ(cursor.row, row);
        EXPECT_EQ(cursor.col, 0);
    }
    EXPECT_EQ(cursor.row, 20);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(row_text(r), std::string(80, ' ')) << r;
    EXPECT_EQ(row_text(4), rule);
    EXPECT_EQ(row_text(18), rule);
    EXPECT_EQ(row_text(5), std::string(8, ' ') + std::string(72, 't'));
    EXPECT_EQ(row_text(15), std::string(32, ' ') + std::string(44, 'f') + "    ");
    EXPECT_EQ(row_text(19), std::string(57, 'z') + std::string(23, ' '));
    for (int r = 20; r < 25; ++r) EXPECT_EQ(row_text(r), std::string(80, ' ')) << r;
}

TEST_F(console_test, never_writes_outside_the_page) {
    std::string noise;
    // The fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same noise on each
    // run.
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245 + 12345;
        const char pick[] = {'\n', '\t', '\b', '\r', 'q', char(x >> 24)};
        noise += pick[(x >> 16) % 6];
    }
    const std::pair<int, int> starts[] = {{0, 0}, {24, 79}, {200, 5}, {3, 255}, {255, 255}};
    for (const auto& [row, col] : starts) {
        SetUp();
        put_at(row, col, noise);
        EXPECT_TRUE(guards_intact()) << row << "," << col;
        EXPECT_LT(cursor.row, 25);
        EXPECT_LT(cursor.col, 80);
    }
}

}  // namespace
