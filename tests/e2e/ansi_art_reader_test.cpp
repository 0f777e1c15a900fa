// Our ANSI art as an independent reader draws it: Debian's ansilove renders each file to a
// PNG, and every cell of its picture must show ansilove's own glyph for the cell's code
// in the colours our monitor draws that cell in.
//
// ansilove's glyphs come from ansilove itself: a file of our own writing with each code
// raw, in light grey on black, gives the dots of every glyph as ansilove draws it (its
// font need not be ours). The colours come from our raster of the same screen with the
// BIOS's colours, its foreground read where our font sets a dot, its background where it
// does not.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/capture/ansi_art.h"
#include "host/run/font_file.h"
#include "monitor/raster.h"
#include "monitor/text.h"
#include "platform/emulated/bios_tables.h"

namespace {

namespace fs = std::filesystem;
using host::text_screen;

constexpr int cell_w = 9, cell_h = 16;

fs::path scratch(const std::string& name) {
    const fs::path d =
        fs::temp_directory_path() / ("bbs-intro-ansilove-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int shell(const std::string& command) {
    const int w = std::system(command.c_str());
    return WIFEXITED(w) ? WEXITSTATUS(w) : -1;
}

// ansilove's picture of `ans`, 9-pixel letters, iCE colours when asked.
monitor::image ansilove(const fs::path& ans, bool ice_colours) {
    const fs::path png = ans.string() + ".png";
    monitor::image img;
    if (shell(std::string(ANSILOVE_EXE) + " -q -b 9" + (ice_colours ? " -i" : "") + " -o " +
              png.string() + " " + ans.string() + " >/dev/null") != 0) {
        ADD_FAILURE() << "ansilove failed on " << ans;
        return img;
    }
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&p, png.c_str())) {
        ADD_FAILURE() << png << ": " << p.message;
        return img;
    }
    p.format = PNG_FORMAT_RGB;
    img.width = p.width;
    img.height = p.height;
    img.rgb.resize(PNG_IMAGE_SIZE(p));
    if (!png_image_finish_read(&p, nullptr, img.rgb.data(), 0, nullptr))
        ADD_FAILURE() << png << ": " << p.message;
    return img;
}

using rgb = std::array<std::uint8_t, 3>;

rgb pixel(const monitor::image& img, int x, int y) {
    const std::uint8_t* p = &img.rgb[3 * (std::size_t(y) * img.width + std::size_t(x))];
    return {p[0], p[1], p[2]};
}

// Which dots of each code's cell ansilove draws, or nothing for the codes a reader acts on
// instead of drawing.
using dots = std::array<bool, cell_w * cell_h>;
struct reader_glyphs {
    std::array<std::optional<dots>, 256> of;
};

bool acted_on(int code) {
    return code == 0x09 || code == 0x0A || code == 0x0D || code == 0x1A || code == 0x1B;
}

reader_glyphs glyphs_of_ansilove(const fs::path& dir) {
    constexpr int per_row = 64;
    std::string ans;
    for (int code = 0; code < 256; ++code) {
        ans += acted_on(code) ? ' ' : char(code);
        if (code % per_row == per_row - 1) ans += "\r\n";
    }
    write_bytes(dir / "glyphs.ans", ans);
    const monitor::image img = ansilove(dir / "glyphs.ans", false);
    reader_glyphs g;
    if (img.width < per_row * cell_w || img.height < 256 / per_row * cell_h) {
        ADD_FAILURE() << "ansilove drew the glyphs " << img.width << "x" << img.height;
        return g;
    }
    const rgb black{0, 0, 0};
    for (int code = 0; code < 256; ++code) {
        if (acted_on(code)) continue;
        dots d{};
        const int x0 = code % per_row * cell_w, y0 = code / per_row * cell_h;
        for (int y = 0; y < cell_h; ++y)
            for (int x = 0; x < cell_w; ++x)
                d[y * cell_w + x] = pixel(img, x0 + x, y0 + y) != black;
        g.of[std::size_t(code)] = d;
    }
    return g;
}

const monitor::font& our_font() {
    static const monitor::font_load f = host::load_font(host::default_font_places[1].path);
    EXPECT_TRUE(f.ok()) << f.error;
    return f.value;
}

// Our monitor's picture of the screen, in the BIOS's colours, no cursor.
monitor::image our_picture(const text_screen& s, bool ice_colours) {
    emu::frame f;
    f.mode = 0x03;
    f.dots_per_line = 900;
    f.palette = emu::bios::mode_03h_palette();
    f.memory.assign(s.memory.begin(), s.memory.end());
    f.text.attribute_palette = emu::bios::text_attribute_palette;
    f.text.blink_enabled = !ice_colours;
    f.text.blink_on = true;
    f.text.cursor_on = false;
    monitor::image img;
    EXPECT_TRUE(monitor::rasterize(f, our_font(), img));
    return img;
}

// The glyph a reader is sent for a code: the ASCII stand-in for those it would act on.
std::uint8_t sent_for(std::uint8_t code) {
    if (code == 0) return ' ';
    return acted_on(code) ? std::uint8_t(monitor::cp437_to_ascii(code)) : code;
}

// Every cell of ansilove's picture of `ans` against `s`: at most a few failures reported.
void expect_cells(const fs::path& ans, const text_screen& s, bool ice_colours,
                  const reader_glyphs& glyphs) {
    const monitor::image theirs = ansilove(ans, ice_colours);
    const monitor::image ours = our_picture(s, ice_colours);
    ASSERT_EQ(theirs.width, 720u);
    ASSERT_LE(theirs.height, 400u);
    const monitor::font& font = our_font();
    int failures = 0;
    for (int row = 0; row < 25 && failures < 5; ++row)
        for (int col = 0; col < 80 && failures < 5; ++col) {
            const std::uint8_t code = s.code(row, col);
            const auto& our_dots = font.cells[1][code];
            std::optional<rgb> fg, bg;
            for (int y = 0; y < cell_h; ++y)
                for (int x = 0; x < cell_w; ++x)
                    (our_dots[std::size_t(y)] >> x & 1 ? fg : bg) =
                        pixel(ours, col * cell_w + x, row * cell_h + y);
            const std::string where = ans.filename().string() + " row " + std::to_string(row) +
                                      " column " + std::to_string(col) + " code " +
                                      std::to_string(code) + " attribute " +
                                      std::to_string(s.attribute(row, col));
            if (std::uint32_t((row + 1) * cell_h) > theirs.height) {
                // Past the last row ansilove drew: the cell must show nothing.
                if (fg || *bg != rgb{0, 0, 0}) ADD_FAILURE() << where << ": not drawn", ++failures;
                continue;
            }
            const std::optional<dots>& d = glyphs.of[sent_for(code)];
            if (!d) {
                ADD_FAILURE() << where << ": sent as a code that ansilove does not draw";
                ++failures;
                continue;
            }
            for (int y = 0; y < cell_h; ++y)
                for (int x = 0; x < cell_w; ++x) {
                    const bool dot = (*d)[std::size_t(y * cell_w + x)];
                    const rgb got = pixel(theirs, col * cell_w + x, row * cell_h + y);
                    if (dot && !fg) {
                        ADD_FAILURE() << where << ": ansilove draws a dot where our glyph has none";
                        ++failures;
                        y = cell_h;
                        break;
                    }
                    if (got != (dot ? *fg : *bg)) {
                        ADD_FAILURE()
                            << where << ": dot " << x << "," << y << " is " << int(got[0]) << ","
                            << int(got[1]) << "," << int(got[2]) << ", ours "
                            << (dot ? "foreground " : "background ") << int((dot ? *fg : *bg)[0])
                            << "," << int((dot ? *fg : *bg)[1]) << "," << int((dot ? *fg : *bg)[2]);
                        ++failures;
                        y = cell_h;
                        break;
                    }
                }
        }
}

// Every code with every attribute somewhere, a row that ends in blanks on black (left
// out), one that ends in blanks on blue (kept), an empty row and rows that fill all 80
// columns (ended by the reader's wrap).
text_screen every_code_and_colour() {
    text_screen s;
    for (std::size_t i = 0; i < 2000; ++i) {
        s.memory[2 * i] = std::uint8_t(i);
        s.memory[2 * i + 1] = std::uint8_t(i * 7 + i / 256);
    }
    auto blank = [&](int row, int from, std::uint8_t attribute) {
        for (int c = from; c < 80; ++c) {
            s.memory[std::size_t(row * 80 + c) * 2] = ' ';
            s.memory[std::size_t(row * 80 + c) * 2 + 1] = attribute;
        }
    };
    blank(3, 70, 0x0E);
    blank(4, 75, 0x10);
    blank(10, 0, 0x07);
    blank(24, 40, 0x07);
    return s;
}

TEST(ansi_art_reader, every_code_and_colour_reads_back_cell_for_cell) {
    const fs::path dir = scratch("codes");
    const reader_glyphs glyphs = glyphs_of_ansilove(dir);
    const text_screen s = every_code_and_colour();
    for (bool ice : {false, true}) {
        const fs::path ans = dir / (ice ? "ice.ans" : "blink.ans");
        write_bytes(ans, host::ansi_art(s, ice));
        expect_cells(ans, s, ice, glyphs);
    }
    fs::remove_all(dir);
}

// The page as DOS wrote it (tabs, CR LF) on an empty screen, in light grey on black.
text_screen page_from_fixture() {
    text_screen s;
    for (std::size_t i = 0; i < s.memory.size(); i += 2) s.memory[i] = ' ', s.memory[i + 1] = 0x07;
    int row = 0, col = 0;
    for (const char ch : slurp(BBS_PAGE_FIXTURE)) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            ++row, col = 0;
            continue;
        }
        const int to = ch == '\t' ? (col / 8 + 1) * 8 : col + 1;
        for (; col < to; ++col)
            if (col < 80)
                s.memory[std::size_t(row * 80 + col) * 2] = ch == '\t' ? ' ' : std::uint8_t(ch);
        if (col >= 80) ++row, col = 0;
    }
    return s;
}

TEST(ansi_art_reader, the_page_reads_back_as_the_page_with_its_credits) {
    const fs::path dir = scratch("page");
    const reader_glyphs glyphs = glyphs_of_ansilove(dir);
    const fs::path ans = dir / "page.ans";
    ASSERT_EQ(shell(std::string(BBS_INTRO_EXE) + " --headless --screenshot 12s=" + ans.string()),
              0);
    expect_cells(ans, page_from_fixture(), false, glyphs);
    // The record as ansilove reads it.
    ASSERT_EQ(shell(std::string(ANSILOVE_EXE) + " -s " + ans.string() + " >" +
                    (dir / "sauce.txt").string()),
              0);
    const std::string sauce = slurp(dir / "sauce.txt");
    for (const char* line : {"Title: Jovreharbourne Data BBS", "Author: Flintz, Gloamrat",
                             "Group: Kilnox", "Datatype: 1", "Filetype: 1", "Tinfo1: 80",
                             "Tinfo2: 25", "Tinfos: IBM VGA", "Flags: 0b00001100"})
        EXPECT_NE(sauce.find(line), std::string::npos) << line << " in\n" << sauce;
    fs::remove_all(dir);
}

}  // namespace
