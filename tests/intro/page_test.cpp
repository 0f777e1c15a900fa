// The text page, both ways DOS can send it: redirected (the stored bytes as they are)
// and on the console (laid out by its newline, tab and wrap rules).
#include "intro/page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace {

// Standard output redirected: what each of the page's prints sends, as DOS writes it
// (each newline as CR LF).
std::vector<std::string> redirected_output() {
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::redirected);
    std::vector<std::string> prints;
    m.set_stdout_sink([&](std::string_view bytes) { prints.emplace_back(bytes); });
    intro::print_page();
    m.set_stdout_sink(nullptr);
    return prints;
}

// The stored strings: each print's output with its CR LF line ends back to newlines.
std::vector<std::string> redirected_prints() {
    std::vector<std::string> prints = redirected_output();
    for (std::string& p : prints) {
        std::string stored;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (p[k] == '\r' && k + 1 < p.size() && p[k + 1] == '\n') continue;
            stored += p[k];
        }
        p = stored;
    }
    return prints;
}

struct text_screen {
    std::string rows[25];
    std::string attributes;  // all 2000 cells
    int cursor_row = 0, cursor_col = 0;
};

text_screen read_screen() {
    const emu::machine& m = emu::the_machine();
    text_screen s;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const pc::far_ptr cell = pc::far_add(pc::text_memory, std::uint16_t(2 * (80 * r + c)));
            s.rows[r] += char(pc::far_read8(cell));
            s.attributes += char(pc::far_read8(pc::far_add(cell, 1)));
        }
    s.cursor_row = m.cursor_row();
    s.cursor_col = m.cursor_col();
    return s;
}

const text_screen& page_on_screen() {
    static const text_screen s = [] {
        emu::machine& m = emu::the_machine();
        m.reset();
        m.set_console(emu::console_target::screen);
        intro::print_page();
        return read_screen();
    }();
    return s;
}

std::string field(int row, int first, int last) {
    return page_on_screen().rows[row].substr(std::size_t(first), std::size_t(last - first + 1));
}

const std::string blank_row(80, ' ');

// Each print: the bytes it stores, how many of them are leading tabs, the screen row
// it fills.
struct print_case {
    std::size_t stored;
    std::size_t tabs;
    int row;
};
const print_case prints_table[16] = {
    {84, 0, 4},  {73, 1, 5},  {73, 1, 6},  {80, 0, 7},  {80, 0, 8},  {80, 0, 9},
    {73, 1, 10}, {73, 1, 11}, {73, 1, 12}, {73, 1, 13}, {73, 1, 14}, {52, 4, 15},
    {80, 0, 16}, {80, 0, 17}, {80, 0, 18}, {58, 0, 19},
};

TEST(page_redirected, is_sixteen_prints_of_the_stored_strings) {
    const auto prints = redirected_prints();
    ASSERT_EQ(prints.size(), 16u);
    std::size_t total = 0, newlines = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE("print " + std::to_string(i + 1));
        const std::string& p = prints[i];
        EXPECT_EQ(p.size(), prints_table[i].stored);
        EXPECT_EQ(p.find_first_not_of('\t', i == 0 ? 4 : 0), i == 0 ? 4 : prints_table[i].tabs);
        EXPECT_EQ(p.find('%'), std::string::npos);
        for (std::size_t k = 0; k < p.size(); ++k) {
            const auto b = static_cast<unsigned char>(p[k]);
            if (b == '\n') ++newlines;
            // Tabs lead a row, newlines open the page and close it; nothing else is control.
            if (b < 0x20 && b != '\t' && b != '\n') ADD_FAILURE() << "control byte at " << k;
            if (b == '\t' && k >= prints_table[i].tabs)
                ADD_FAILURE() << "tab inside the row at " << k;
        }
        total += p.size();
    }
    EXPECT_EQ(total - newlines, 1180u);
    EXPECT_EQ(newlines, 5u);
    EXPECT_EQ(prints[0].substr(0, 4), "\n\n\n\n");
    EXPECT_EQ(prints[15].back(), '\n');
    EXPECT_EQ(prints[15].find('\n'), 57u);
    EXPECT_EQ(prints[0].substr(4), std::string(intro::page_rule, 80));
    EXPECT_EQ(prints[14], std::string(intro::page_rule, 80));
}

TEST(page_redirected, ends_every_line_with_cr_lf_and_no_other_cr_or_lf) {
    std::string out;
    for (const std::string& p : redirected_output()) out += p;
    ASSERT_EQ(out.size(), 1190u);  // 1,180 of row text, five CR LF
    EXPECT_EQ(out.substr(0, 8), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    std::size_t line_ends = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k] == '\r') {
            ASSERT_LT(k + 1, out.size());
            EXPECT_EQ(out[k + 1], '\n') << "lone CR at " << k;
            ++line_ends;
        } else if (out[k] == '\n') {
            EXPECT_TRUE(k > 0 && out[k - 1] == '\r') << "bare LF at " << k;
        }
    }
    EXPECT_EQ(line_ends, 5u);
}

TEST(page_rule, is_the_rule_row_stored_once_after_four_newlines) {
    std::string want = "\xFA\x20\xFA\xFA\xF9\xF9--";
    want += std::string(64, '\xC4');
    want += "--\xF9\xF9\xFA\xFA\x20\xFA";
    EXPECT_EQ(std::string(intro::page_rule, 80), want);
    EXPECT_EQ(std::string(want.rbegin(), want.rend()), want);
    EXPECT_EQ(intro::page_rule, intro::page_opening + 4);
    EXPECT_EQ(std::string(intro::page_opening, 4), "\n\n\n\n");
}

TEST(page_on_screen, fills_rows_4_to_19_and_leaves_the_cursor_at_row_20) {
    const text_screen& s = page_on_screen();
    for (int r : {0, 1, 2, 3, 20, 21, 22, 23, 24}) EXPECT_EQ(s.rows[r], blank_row) << "row " << r;
    EXPECT_EQ(s.rows[4], std::string(intro::page_rule, 80));
    EXPECT_EQ(s.rows[18], std::string(intro::page_rule, 80));
    EXPECT_EQ(s.cursor_row, 20);
    EXPECT_EQ(s.cursor_col, 0);
    EXPECT_EQ(s.attributes, std::string(2000, '\x07')) << "the page sets no colours";
}

TEST(page_on_screen, shows_each_print_as_its_row_with_the_tabs_expanded) {
    const auto prints = redirected_prints();
    ASSERT_EQ(prints.size(), 16u);
    const text_screen& s = page_on_screen();
    for (std::size_t i = 0; i < 16; ++i) {
        std::string row = prints[i].substr(i == 0 ? 4 : prints_table[i].tabs);
        if (i == 15) row.pop_back();  // its newline
        row = std::string(8 * prints_table[i].tabs, ' ') + row;
        if (i == 15) {
            EXPECT_EQ(row.size(), 57u);
            row.resize(80, ' ');
        }
        EXPECT_EQ(s.rows[prints_table[i].row], row) << "print " << i + 1;
    }
}

TEST(page_on_screen, each_print_leaves_the_cursor_at_the_start_of_the_next_row) {
    const auto prints = redirected_prints();
    ASSERT_EQ(prints.size(), 16u);
    emu::machine& m = emu::the_machine();
    m.reset();
    m.set_console(emu::console_target::screen);
    for (std::size_t i = 0; i < 16; ++i) {
        m.console_write(prints[i]);
        EXPECT_EQ(m.cursor_row(), prints_table[i].row + 1) << "after print " << i + 1;
        EXPECT_EQ(m.cursor_col(), 0) << "after print " << i + 1;
    }
}

TEST(page_on_screen, puts_the_fixed_texts_at_their_columns) {
    struct text_case {
        int row, col;
        std::string text;
    };
    const text_case cases[] = {
        {6, 51, "-= "},
        {6, 62, " =-"},
        {10, 73, "[\xE0]"},
        {12, 12, "\xC4\xC4\xC4\xCD\xCD "},
        {12, 59, " \xCD\xCD\xC4\xC4\xC4"},
        {15, 32, "-* sysops *-"},
        {16, 2, "tty1:"},
        {16, 24, "-="},
        {16, 35, "=-"},
        {16, 39, "-="},
        {16, 51, "=-"},
        {16, 57, "tty2:"},
        {17, 7, "14.4k v32bis"},
        {17, 33, "-="},
        {17, 41, "=-"},
        {17, 62, "28.8k v34,VFC"},
        {19, 21, "Coding: "},
        {19, 35, " -==- "},
        {19, 49, " :"},
    };
    for (const text_case& c : cases)
        EXPECT_EQ(field(c.row, c.col, c.col + int(c.text.size()) - 1), c.text)
            << "row " << c.row << " column " << c.col;
}

TEST(page_on_screen, fills_each_named_field_to_its_length) {
    // First and last column of each field hold a character, the columns around it none
    // (except where a fixed text adjoins it).
    struct field_case {
        const char* name;
        int row, first, last;
    };
    const field_case cases[] = {
        {"board name", 5, 51, 64},      {"board name, rest", 6, 54, 61},
        {"company", 12, 18, 58},        {"host system", 13, 8, 69},
        {"slogan", 14, 13, 64},         {"node 1 number", 16, 7, 19},
        {"first operator", 16, 26, 34}, {"second operator", 16, 41, 50},
        {"node 2 number", 16, 62, 74},  {"third operator", 17, 35, 40},
        {"first author", 19, 29, 34},   {"second author", 19, 41, 48},
        {"group", 19, 51, 56},
    };
    const text_screen& s = page_on_screen();
    for (const field_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& row = s.rows[c.row];
        EXPECT_NE(row[std::size_t(c.first)], ' ');
        EXPECT_NE(row[std::size_t(c.last)], ' ');
        for (int col : {c.first - 1, c.last + 1}) {
            const char next = row[std::size_t(col)];
            EXPECT_TRUE(next == ' ' || next == '-' || next == '=' || next == ':')
                << "column " << col;
        }
    }
    // Row 5 holds one word of 14 letters, the first of the board's name; it begins with
    // the logo's five letters.
    const std::string name = field(5, 51, 64);
    std::string initials;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        EXPECT_TRUE(std::isalpha(c)) << "'" << name << "' at " << i;
        if (i < 5) initials += char(std::toupper(c));
    }
    EXPECT_EQ(initials, "JOVRE");
    EXPECT_EQ(s.rows[5][50], ' ');
    EXPECT_EQ(s.rows[5].substr(65), std::string(15, ' '));
    // The dial-up numbers are fictional ones.
    for (const std::string& number : {field(16, 7, 19), field(16, 62, 74)})
        EXPECT_NE(number.find("555-01"), std::string::npos) << number;
}

TEST(page_on_screen, spaces_out_the_company_name_with_middle_dots) {
    // Within a word every letter but the last is followed by FAh; words two spaces apart.
    const std::string company = field(12, 18, 58);
    std::size_t words = 0;
    std::size_t at = 0;
    while (at < company.size()) {
        ++words;
        for (;;) {
            ASSERT_TRUE(std::isupper(static_cast<unsigned char>(company[at])))
                << "column " << 18 + at;
            ++at;
            if (at == company.size() || company[at] != '\xFA') break;
            ++at;
        }
        if (at == company.size()) break;
        ASSERT_EQ(company.substr(at, 2), "  ") << "column " << 18 + at;
        at += 2;
    }
    EXPECT_GE(words, 2u);
}

// Rows 5 to 11: the block letters and the two wavy lines.
TEST(page_on_screen, draws_the_logo_from_strokes_and_two_waves) {
    const text_screen& s = page_on_screen();
    int first_letter_col = 80, last_letter_col = -1;
    for (int r = 5; r <= 11; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const std::string& row = s.rows[r];
        for (int c = 0; c < 80; ++c) {
            const auto b = static_cast<unsigned char>(row[std::size_t(c)]);
            if (b == 0xFE) {  // a stroke: FEh and its run of DFh
                int end = c + 1;
                while (end < 80 && static_cast<unsigned char>(row[std::size_t(end)]) == 0xDF) ++end;
                // The stroke that the right wave grows out of runs straight into it.
                if (r == 9 && end > 67) end = 67;
                const int length = end - c;
                EXPECT_GE(length, 3) << "stroke at " << c;
                EXPECT_LE(length, 13) << "stroke at " << c;
                first_letter_col = std::min(first_letter_col, c);
                last_letter_col = std::max(last_letter_col, end - 1);
                if (r <= 7) {
                    EXPECT_LE(end - 1, 44) << "stroke at " << c;
                }
                c = end - 1;
            } else if (b == 0xDF || b == 0xDC) {  // half blocks outside strokes: the waves
                const bool left = r >= 7 && r <= 10 && c >= 1 && c <= 15;
                const bool right = r >= 8 && r <= 10 && c >= 67 && c <= 77;
                EXPECT_TRUE(left || right) << "half block at " << c;
            } else if (b != ' ') {
                const bool name = (r == 5 || r == 6) && c >= 51 && c <= 64;
                const bool mark = r == 10 && c >= 73 && c <= 75;
                EXPECT_TRUE(name || mark) << "'" << row[std::size_t(c)] << "' at " << c;
            }
        }
    }
    // Letters span columns 8 to 68.
    EXPECT_EQ(first_letter_col, 8);
    EXPECT_EQ(last_letter_col, 68);
    // The left wave ends in row 9 at column 15, one blank column before the first letter.
    const std::string& row9 = s.rows[9];
    EXPECT_TRUE(row9[15] == '\xDF' || row9[15] == '\xDC');
    EXPECT_EQ(row9[16], ' ');
    EXPECT_EQ(row9[17], '\xFE');
    for (int r = 7; r <= 10; ++r) EXPECT_EQ(s.rows[r][0], ' ');
    // The right wave grows out of the stroke in row 9.
    EXPECT_EQ(row9[66], '\xDF');
    EXPECT_TRUE(row9[67] == '\xDF' || row9[67] == '\xDC');
    EXPECT_EQ(s.rows[5].substr(0, 8), std::string(8, ' '));
}

}  // namespace
