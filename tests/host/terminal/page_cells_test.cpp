#include "host/terminal/page_cells.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr std::uint32_t dots_per_line = 900;

// A text frame: 'A' in yellow on blue at row 1, column 2; everything else light grey on
// black; the VGA's usual attribute palette and DAC entries for the colours used.
emu::frame text_frame() {
    emu::frame f;
    f.mode = 0x03;
    f.dots_per_line = dots_per_line;
    f.memory.assign(4000, 0);
    for (std::size_t i = 0; i < 4000; i += 2) f.memory[i] = ' ', f.memory[i + 1] = 0x07;
    f.memory[(80 + 2) * 2] = 'A';
    f.memory[(80 + 2) * 2 + 1] = 0x1E;
    f.text.attribute_palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    auto set = [&](int entry, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        f.palette[std::size_t(entry) * 3] = r, f.palette[std::size_t(entry) * 3 + 1] = g,
                                       f.palette[std::size_t(entry) * 3 + 2] = b;
    };
    set(1, 0, 0, 42), set(7, 42, 42, 42), set(62, 63, 63, 21);
    return f;
}

emu::frame graphics_frame() {
    emu::frame f;
    f.mode = 0x13;
    return f;
}

emu::dac_change entry_0(int line, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Written in the blanking before the line, as the copper bar writes it.
    return {std::uint32_t(line) * dots_per_line - 100, 0, {r, g, b}};
}

TEST(page_cells, characters_and_attribute_colours_come_from_the_dac) {
    const cell_grid g = page_cells(text_frame(), color_depth::truecolor);
    ASSERT_EQ(g.columns, 80);
    ASSERT_EQ(g.rows, 25);
    EXPECT_EQ(g.at(1, 2), (cell{U'A', 0xFFFF55, 0x0000AA}));
    EXPECT_EQ(g.at(1, 3), (cell{U' ', 0xAAAAAA, 0x000000}));
    EXPECT_TRUE(page_cells(graphics_frame(), color_depth::truecolor).cells.empty());
}

TEST(page_cells, a_colour_changed_within_the_frame_is_its_average_over_the_rows_lines) {
    emu::frame f = text_frame();
    // Entry 0 magenta from line 40 to 55: half of row 2 (lines 32-47) and all of row 3's first
    // half (48-55); black again from line 56.
    f.changes = {entry_0(40, 63, 0, 63), entry_0(56, 0, 0, 0)};
    const cell_grid g = page_cells(f, color_depth::truecolor);
    EXPECT_EQ(g.at(1, 0).bg, 0x000000);
    EXPECT_EQ(g.at(2, 0).bg, 0x800080);  // 255 over 8 of 16 lines
    EXPECT_EQ(g.at(3, 79).bg, 0x800080);
    EXPECT_EQ(g.at(4, 0).bg, 0x000000);
    EXPECT_EQ(g.at(2, 0).fg, 0xAAAAAA);  // the text keeps its own colour
    // Nearest in 16 colours: ANSI magenta (5), and bright magenta for the bar's full colour.
    EXPECT_EQ(page_cells(f, color_depth::indexed_16).at(2, 0).bg, 5);
    f.changes = {entry_0(32, 63, 0, 63), entry_0(48, 0, 0, 0)};
    EXPECT_EQ(page_cells(f, color_depth::indexed_16).at(2, 0).bg, 13);
}

TEST(page_cells, a_terminal_too_small_gets_the_top_left_and_a_line_saying_so) {
    const cell_grid page = page_cells(text_frame(), color_depth::truecolor);
    const cell_grid fitted = fit_page(page, 60, 20);
    ASSERT_EQ(fitted.columns, 60);
    ASSERT_EQ(fitted.rows, 20);
    EXPECT_EQ(fitted.at(1, 2).glyph, U'A');
    std::u32string last;
    for (int col = 0; col < 60; ++col) last += fitted.at(19, col).glyph;
    EXPECT_EQ(last.substr(0, 59), U"bbs-intro: the page is 80 x 25; this terminal shows 60 x 20");
    EXPECT_EQ(fit_page(page, 100, 30).columns, 80);
}

}  // namespace
}  // namespace host
