#include "monitor/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using rgb = std::array<std::uint8_t, 3>;

// Every DAC entry a colour of its own: red = low six bits, green = top two bits, blue = 0.
emu::frame base_frame(std::uint8_t mode) {
    emu::frame f;
    f.mode = mode;
    f.dots_per_line = mode == pc::mode_graphics_320x200 ? 800 : 900;
    for (int i = 0; i < 256; ++i) {
        f.palette[std::size_t(3 * i)] = std::uint8_t(i & 0x3F);
        f.palette[std::size_t(3 * i + 1)] = std::uint8_t(i >> 6);
    }
    return f;
}

rgb entry(int i) {
    return {monitor::dac_to_8bit(std::uint8_t(i & 0x3F)),
            monitor::dac_to_8bit(std::uint8_t(i >> 6)), 0};
}
rgb colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {monitor::dac_to_8bit(r), monitor::dac_to_8bit(g), monitor::dac_to_8bit(b)};
}

rgb pixel(const monitor::image& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &img.rgb[3 * (std::size_t(img.width) * y + x)];
    return {p[0], p[1], p[2]};
}

emu::dac_change change(std::uint32_t dot, std::uint8_t index, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b) {
    return {dot, index, {r, g, b}};
}

// The mode's default attribute palette and a page of light grey spaces on black.
emu::frame text_frame() {
    emu::frame f = base_frame(pc::mode_text_80x25);
    f.text.attribute_palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    f.text.cursor_on = false;
    f.memory.resize(4000);
    for (std::size_t i = 0; i < 4000; i += 2) f.memory[i] = ' ', f.memory[i + 1] = 0x07;
    return f;
}

void put(emu::frame& f, int row, int col, std::uint8_t code, std::uint8_t attr) {
    f.memory[std::size_t(2 * (row * 80 + col))] = code;
    f.memory[std::size_t(2 * (row * 80 + col) + 1)] = attr;
}

// Glyphs that show where their dots go: 'X' is the leftmost and rightmost dot on every
// line, 'L' line 0 only, 0C4h/0B3h/0C0h/0DFh/0E0h the rightmost dot only.
const monitor::font& test_font() {
    static const monitor::font f = [] {
        monitor::glyph_rows rows{};
        rows['X'].fill(0x81);
        rows['L'][0] = 0xFF;
        for (int c : {0xB3, 0xBF, 0xC0, 0xC4, 0xDF, 0xE0}) rows[std::size_t(c)].fill(0x01);
        return monitor::font_from_rows(rows);
    }();
    return f;
}

monitor::image draw(const emu::frame& f) {
    monitor::image img;
    EXPECT_TRUE(monitor::rasterize(f, test_font(), img));
    return img;
}

// The dots of a cell's line as a string, '#' where the foreground colour shows.
std::string cell_line(const monitor::image& img, int row, int col, int line, const rgb& fg) {
    std::string s;
    for (int x = 0; x < 9; ++x)
        s += pixel(img, std::uint32_t(col * 9 + x), std::uint32_t(row * 16 + line)) == fg ? '#'
                                                                                          : '.';
    return s;
}

TEST(dac_to_8_bit, spans_the_range_evenly_and_keeps_the_six_bits) {
    for (int v = 0; v < 64; ++v) {
        const int out = monitor::dac_to_8bit(std::uint8_t(v));
        EXPECT_LE(std::abs(out - v * 255.0 / 63.0), 1.0) << v;
        EXPECT_EQ(out >> 2, v) << v;
        if (v > 0) {
            EXPECT_GT(out, monitor::dac_to_8bit(std::uint8_t(v - 1))) << v;
        }
    }
    EXPECT_EQ(monitor::dac_to_8bit(0), 0);
    EXPECT_EQ(monitor::dac_to_8bit(63), 255);
    EXPECT_EQ(monitor::dac_to_8bit(0x40 | 21), monitor::dac_to_8bit(21))
        << "bits 6-7 are not stored";
}

TEST(raster, refuses_frames_it_cannot_show) {
    monitor::image img;
    img.width = 5;
    emu::frame f = base_frame(0x12);
    f.memory.resize(64000);
    EXPECT_FALSE(monitor::rasterize(f, test_font(), img));
    EXPECT_EQ(img.width, 0u);
    EXPECT_TRUE(img.rgb.empty());
    f = base_frame(pc::mode_graphics_320x200);
    f.memory.resize(63999);
    EXPECT_FALSE(monitor::rasterize(f, test_font(), img));
    f = text_frame();
    f.memory.resize(3998);
    EXPECT_FALSE(monitor::rasterize(f, test_font(), img));
}

TEST(text_raster, draws_cells_from_memory) {
    emu::frame f = text_frame();
    put(f, 0, 0, 'L', 0x07);
    put(f, 2, 3, 'X', 0x1E);    // yellow on blue
    put(f, 24, 79, 'X', 0x4F);  // white on red, the last cell
    const monitor::image img = draw(f);
    ASSERT_EQ(img.width, 720u);
    ASSERT_EQ(img.height, 400u);
    ASSERT_EQ(img.rgb.size(), 720u * 400 * 3);

    EXPECT_EQ(cell_line(img, 0, 0, 0, entry(7)), "########.");
    EXPECT_EQ(cell_line(img, 0, 0, 1, entry(7)), ".........");
    for (int line : {0, 7, 15}) {
        EXPECT_EQ(cell_line(img, 2, 3, line, entry(0x3E)), "#......#.") << line;
        EXPECT_EQ(cell_line(img, 2, 3, line, entry(1)), ".######.#") << line;
        EXPECT_EQ(cell_line(img, 24, 79, line, entry(0x3F)), "#......#.") << line;
        EXPECT_EQ(cell_line(img, 24, 79, line, entry(4)), ".######.#") << line;
    }
    // Neighbours keep the page's black.
    EXPECT_EQ(pixel(img, 3 * 9 - 1, 2 * 16), entry(0));
    EXPECT_EQ(pixel(img, 4 * 9, 2 * 16), entry(0));
    EXPECT_EQ(pixel(img, 3 * 9, 2 * 16 - 1), entry(0));
    EXPECT_EQ(pixel(img, 3 * 9, 3 * 16), entry(0));
}

TEST(text_raster, ninth_column_repeats_the_eighth_only_for_line_drawing) {
    struct case_ {
        std::uint8_t code;
        bool line_graphics;
        const char* dots;
    };
    const case_ cases[] = {
        {0xC4, true, ".......##"},  {0xC0, true, ".......##"},  {0xDF, true, ".......##"},
        {0xBF, true, ".......#."},  {0xE0, true, ".......#."},  {0xB3, true, ".......#."},
        {0xC4, false, ".......#."}, {0xDF, false, ".......#."},
    };
    for (const case_& c : cases) {
        emu::frame f = text_frame();
        f.text.line_graphics = c.line_graphics;
        put(f, 10, 40, c.code, 0x0A);
        EXPECT_EQ(cell_line(draw(f), 10, 40, 4, entry(0x3A)), c.dots)
            << std::hex << int(c.code) << " line graphics " << c.line_graphics;
    }
}

TEST(text_raster, attribute_colours_and_blinking) {
    struct case_ {
        std::uint8_t attr;
        bool blink_enabled, blink_on;
        int fg_dac, bg_dac;
        bool glyph_shown;
    };
    const case_ cases[] = {
        {0x1E, true, true, 0x3E, 0x01, true},
        {0x1E, true, false, 0x3E, 0x01, true},   // not blinking: the phase does not matter
        {0x6F, true, true, 0x3F, 0x14, true},    // brown goes through AR06 = 14h
        {0x9E, true, true, 0x3E, 0x01, true},    // blinking, in the shown phase
        {0x9E, true, false, 0x3E, 0x01, false},  // blinking, hidden phase
        {0x9E, false, false, 0x3E, 0x39, true},  // bit 7 is bright background instead
        {0xF0, false, true, 0x00, 0x3F, true},
        {0xF0, true, true, 0x00, 0x07, true},
    };
    for (const case_& c : cases) {
        emu::frame f = text_frame();
        f.text.blink_enabled = c.blink_enabled;
        f.text.blink_on = c.blink_on;
        put(f, 5, 5, 'X', c.attr);
        const monitor::image img = draw(f);
        const char* fg_dots = c.glyph_shown ? "#......#." : ".........";
        EXPECT_EQ(cell_line(img, 5, 5, 3, entry(c.fg_dac)), fg_dots) << std::hex << int(c.attr);
        EXPECT_EQ(cell_line(img, 5, 5, 3, entry(c.bg_dac)),
                  c.glyph_shown ? ".######.#" : "#########")
            << std::hex << int(c.attr);
    }
}

TEST(text_raster, attribute_colours_pass_the_pel_mask) {
    emu::frame f = text_frame();
    f.pel_mask = 0x0F;
    put(f, 0, 0, 'X', 0x0E);  // AR0E = 3Eh, masked to DAC 0Eh
    EXPECT_EQ(cell_line(draw(f), 0, 0, 0, entry(0x0E)), "#......#.");
}

TEST(text_raster, cursor_fills_its_lines_in_the_foreground) {
    struct case_ {
        bool on;
        std::uint8_t start, end;
        const char* lines;  // per cell line: '#' where the cursor covers the cell
    };
    const case_ cases[] = {
        {true, 13, 14, ".............##."},
        {false, 13, 14, "................"},
        {true, 0, 15, "################"},
        {true, 14, 13, "................"},  // start after end: no cursor
        {true, 15, 31, "...............#"},
    };
    for (const case_& c : cases) {
        emu::frame f = text_frame();
        f.text.cursor_on = c.on;
        f.text.cursor_row = 20;
        f.text.cursor_col = 0;
        f.text.cursor_start = c.start;
        f.text.cursor_end = c.end;
        put(f, 20, 0, ' ', 0x2C);  // light red on green
        const monitor::image img = draw(f);
        std::string got;
        for (int line = 0; line < 16; ++line) {
            const std::string dots = cell_line(img, 20, 0, line, entry(0x3C));
            got += dots == "#########" ? '#' : dots == "........." ? '.' : '?';
        }
        EXPECT_EQ(got, c.lines) << int(c.start) << "-" << int(c.end) << " on " << c.on;
        EXPECT_EQ(pixel(img, 9, 20 * 16 + 15), entry(0)) << "only the cursor's own cell";
    }
}

// A copper bar rewrites DAC 0 during the frame: between lines, inside a line, and in a
// line's blanking, which shows from the next line on.
TEST(text_raster, dac_changes_show_from_the_dot_they_were_made_at) {
    emu::frame f = text_frame();
    f.changes = {
        change(100 * 900, 0, 10, 0, 10),        // line 100, first dot
        change(150 * 900 + 360, 0, 20, 0, 20),  // line 150, middle of the line
        change(150 * 900 + 361, 0, 30, 0, 30),  // and the next dot
        change(200 * 900 + 800, 0, 40, 0, 40),  // line 200, in horizontal blanking
        change(300 * 900 + 5, 7, 63, 63, 0),    // another entry: only its own colour changes
        change(450 * 900, 0, 63, 0, 0),         // after the last displayed line
    };
    put(f, 18, 0, 'X', 0x07);  // lines 288-303, light grey on black
    put(f, 18, 1, 'X', 0x07);
    const monitor::image img = draw(f);
    EXPECT_EQ(pixel(img, 719, 99), entry(0));
    EXPECT_EQ(pixel(img, 0, 100), colour(10, 0, 10));
    EXPECT_EQ(pixel(img, 359, 150), colour(10, 0, 10));
    EXPECT_EQ(pixel(img, 360, 150), colour(20, 0, 20));
    EXPECT_EQ(pixel(img, 361, 150), colour(30, 0, 30));
    EXPECT_EQ(pixel(img, 719, 200), colour(30, 0, 30));
    EXPECT_EQ(pixel(img, 0, 201), colour(40, 0, 40));
    EXPECT_EQ(pixel(img, 0, 300), entry(7));  // the 'X' cells, left of the change
    EXPECT_EQ(pixel(img, 9, 300), colour(63, 63, 0));
    EXPECT_EQ(pixel(img, 0, 301), colour(63, 63, 0));
    EXPECT_EQ(pixel(img, 1, 300), colour(40, 0, 40));
    EXPECT_EQ(pixel(img, 719, 399), colour(40, 0, 40));
}

TEST(graphics_raster, pixels_go_through_the_pel_mask_and_palette) {
    emu::frame f = base_frame(pc::mode_graphics_320x200);
    f.memory.resize(64000);
    for (std::size_t i = 0; i < 64000; ++i) f.memory[i] = std::uint8_t(i * 7);
    f.pel_mask = 0xF0;
    monitor::image img = draw(f);
    ASSERT_EQ(img.width, 320u);
    ASSERT_EQ(img.height, 200u);
    ASSERT_EQ(img.rgb.size(), 320u * 200 * 3);
    for (std::uint32_t i : {0u, 1u, 319u, 320u, 31999u, 63999u})
        EXPECT_EQ(pixel(img, i % 320, i / 320), entry(std::uint8_t(i * 7) & 0xF0)) << i;
    f.pel_mask = 0xFF;
    img = draw(f);
    EXPECT_EQ(pixel(img, 3, 0), entry(21));
}

// Row y is scanned on lines 2y and 2y + 1; pixel x on dots 2x and 2x + 1 of each. A
// pixel's colour is the one its first dot was scanned with.
TEST(graphics_raster, dac_changes_between_and_inside_lines) {
    emu::frame f = base_frame(pc::mode_graphics_320x200);
    f.memory.assign(64000, 5);
    f.changes = {
        change(2 * 10 * 800, 5, 1, 1, 1),        // row 10 from its first pixel
        change((2 * 20 + 1) * 800, 5, 2, 2, 2),  // second scan of row 20: row 21 on
        change(2 * 30 * 800 + 100, 5, 3, 3, 3),  // pixel 50's first dot
        change(2 * 30 * 800 + 103, 5, 4, 4, 4),  // pixel 51's second dot: pixel 52 on
        change(2 * 40 * 800 + 640, 5, 5, 5, 5),  // blanking after row 40
        change(2 * 40 * 800 + 640, 5, 6, 6, 6),  // same dot: the later write wins
    };
    const monitor::image img = draw(f);
    EXPECT_EQ(pixel(img, 319, 9), entry(5));
    EXPECT_EQ(pixel(img, 0, 10), colour(1, 1, 1));
    EXPECT_EQ(pixel(img, 319, 20), colour(1, 1, 1));
    EXPECT_EQ(pixel(img, 0, 21), colour(2, 2, 2));
    EXPECT_EQ(pixel(img, 49, 30), colour(2, 2, 2));
    EXPECT_EQ(pixel(img, 50, 30), colour(3, 3, 3));
    EXPECT_EQ(pixel(img, 51, 30), colour(3, 3, 3));
    EXPECT_EQ(pixel(img, 52, 30), colour(4, 4, 4));
    EXPECT_EQ(pixel(img, 319, 40), colour(4, 4, 4));
    EXPECT_EQ(pixel(img, 0, 41), colour(6, 6, 6));
    EXPECT_EQ(pixel(img, 319, 199), colour(6, 6, 6));
}

}  // namespace
