// The console font as a file: plain and gzip-compressed, and every way a file can be bad.
#include "host/run/font_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/host/scratch_dir.h"
#include "tests/monitor/font_fixtures.h"

namespace {

using namespace font_fixtures;
using host_test::scratch_dir;

// Loaded once per process and shared, so the returned reference stays valid for the whole run. The
// check runs on every call, so each test that asks for the font reports a failed load itself;
// being an EXPECT, it still returns the value.
const monitor::font& real_font() {
    static const monitor::font_load loaded = host::load_default_font(host::program_dir());
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return loaded.value;
}

TEST(console_font, has_the_vga_glyphs) {
    const monitor::font& f = real_font();
    EXPECT_EQ(f.missing_glyphs, 0);
    // One byte per row, 16 rows from the top. 0xC6 is 11000110, the two legs; 0xFE in row 7 joins
    // them as the crossbar and leaves the lowest bit clear as the gap to the next letter.
    const monitor::glyph_rows::value_type letter_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6,
                                                      0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6,
                                                      0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(f.rows['A'], letter_a);
    // C4h, the horizontal box line, is a single full line across the cell, nine dots wide
    // when line graphics are on.
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(f.rows[0xC4][line], line == 7 ? 0xFF : 0x00) << "line " << line;
        // The first index of cells selects line graphics: with 1 the ninth dot is filled, giving
        // 0x1FF, and with 0 it stays blank, giving 0x0FF.
        EXPECT_EQ(f.cells[1][0xC4][line], line == 7 ? 0x1FF : 0) << "line " << line;
        EXPECT_EQ(f.cells[0][0xC4][line], line == 7 ? 0x0FF : 0) << "line " << line;
    }
}

TEST(font_load, psf2_table_decodes_utf8_and_skips_sequences) {
    const bytes b = psf2_mapped_font();
    scratch_dir dir;
    // The same bytes go through both forms, so every expectation below holds for the plain and the
    // compressed file alike.
    for (const std::string& path : {dir.write("m.psf", b), dir.write_gzip("m.psf.gz", b)}) {
        const monitor::font_load r = host::load_font(path);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value.rows['A'][3], 0x11) << path;
        EXPECT_EQ(r.value.rows[0xE0][3], 0x22) << path;
        // Codes E0h and DBh both read 0x22 in row 3, while 'A' and 01h have values of their own.
        EXPECT_EQ(r.value.rows[0xDB][3], 0x22) << path;
        EXPECT_EQ(r.value.rows[0x01][3], 0x33) << path;
        // The table gives 'B' no glyph, so its row stays blank and it counts as missing. With the
        // four codes found above, the expected count is 255 - 4 = 251.
        EXPECT_EQ(r.value.rows['B'][3], 0x00) << path;
        EXPECT_EQ(r.value.missing_glyphs, 255 - 4) << path;
    }
}

// Without --font: the package's copy beside the program first (found from the program's
// directory, under any prefix), console-data's when the package has none.
TEST(font_load, the_default_is_the_packages_copy_then_console_datas) {
    scratch_dir dir;
    std::filesystem::create_directories(dir.path("usr/games"));
    std::filesystem::create_directories(dir.path("usr/share/bbs-intro"));
    bytes own = psf1_font();
    // A PSF1 file has a 4-byte header and then 16 bytes per glyph here, so row 3 of 'A' (65) is at
    // 4 + 65 * 16 + 3 = 1047.
    own[4 + 'A' * 16 + 3] = 0x5A;  // a glyph no console-data font has
    dir.write_gzip("usr/share/bbs-intro/default8x16.psf.gz", own);

    const monitor::font_load packaged = host::load_default_font(dir.path("usr/games"));
    ASSERT_TRUE(packaged.ok()) << packaged.error;
    EXPECT_EQ(packaged.value.rows['A'][3], 0x5A);

    // This directory is never created and has no share tree near it, so the load has to fall back
    // to the system's font, which must be installed where the test runs.
    const monitor::font_load system = host::load_default_font(dir.path("elsewhere"));
    ASSERT_TRUE(system.ok()) << system.error;
    EXPECT_EQ(system.value.rows['A'], real_font().rows['A']);
    EXPECT_EQ(system.value.missing_glyphs, 0);

    // A packaged copy that is there but broken says so; it is not passed over.
    dir.write("usr/share/bbs-intro/default8x16.psf.gz", {1, 2, 3});
    const monitor::font_load broken = host::load_default_font(dir.path("usr/games"));
    EXPECT_FALSE(broken.ok());
    // Only the tail of the path is matched, so the test does not depend on how the loader spells
    // the way from usr/games to share.
    EXPECT_NE(broken.error.find("share/bbs-intro/default8x16.psf.gz"), std::string::npos)
        << broken.error;
}

TEST(font_load, missing_file_names_the_package) {
    scratch_dir dir;
    const std::string path = dir.path("absent.psf.gz");
    const monitor::font_load r = host::load_font(path);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("(install the console-data package)"), std::string::npos) << r.error;
}

TEST(font_load, broken_files_are_one_line_errors) {
    const bytes good_psf1 = psf1_font();
    // The header claims 4294967295 glyphs, but only 64 bytes of data follow.
    bytes huge_count = psf2_header(0xFFFFFFFF, 0);
    huge_count.insert(huge_count.end(), 64, 0);
    bytes cut_table = psf2_mapped_font();
    cut_table.resize(cut_table.size() - 2);
    bytes psf1_cut_table = psf1_font(0x02);
    // PSF1 table entries are 16-bit little-endian: 0x0041 for the first glyph, then the 0xFFFF
    // terminator. The table stops there, with no entries for the remaining glyphs.
    psf1_cut_table.insert(psf1_cut_table.end(), {0x41, 0x00, 0xFF, 0xFF});
    bytes bad_header_size = psf2_header(1, 0);
    // The PSF2 header size is the little-endian 32-bit field at byte 8. A top byte of 0x7F makes
    // it more than two billion, far past the end of the file but still positive as a signed
    // number.
    bad_header_size[8] = 0xFF, bad_header_size[9] = 0xFF, bad_header_size[11] = 0x7F;
    bad_header_size.insert(bad_header_size.end(), 16, 0);
    // A well-formed 10-byte gzip header (magic, deflate, no flags) followed by filler that does
    // not inflate. It is written raw, so its row below has gzip set to false.
    bytes bad_gzip{0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0, 0x03};
    bad_gzip.insert(bad_gzip.end(), 40, 0xA5);

    struct case_ {
        const char* name;
        bytes contents;
        bool gzip;
        // A fragment that the error message must contain.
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
        const monitor::font_load r = host::load_font(path);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(path), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(font_load, gzip_cut_short_is_an_error) {
    scratch_dir dir;
    const std::string whole = dir.write_gzip("whole.psf.gz", psf1_font());
    bytes compressed = host_test::read_file(whole);
    // The gzip header survives the cut, so the file is still recognised as compressed, but the
    // stream ends early.
    compressed.resize(compressed.size() / 2);
    const std::string path = dir.write("half.psf.gz", compressed);
    const monitor::font_load r = host::load_font(path);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("bad gzip data"), std::string::npos) << r.error;
}

TEST(font_load, refuses_files_far_larger_than_a_font) {
    scratch_dir dir;
    bytes big = psf1_font();
    // 3 << 20 is 3145728 bytes, nearly all zeros, which compress to a small file. The limit
    // therefore has to act on the decompressed size, not the size on disk.
    big.resize(3 << 20, 0);
    const monitor::font_load r = host::load_font(dir.write_gzip("big.psf.gz", big));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
}

// A FIFO with no writer would block the open, and a device may never end: both, and a
// directory, are refused at once. A hang here fails the test instead of stalling it.
TEST(font_load, refuses_what_is_not_a_regular_file_without_waiting) {
    scratch_dir dir;
    ASSERT_EQ(::mkfifo(dir.path("pipe.psf").c_str(), 0600), 0);
    for (const std::string& path : {dir.path("pipe.psf"), std::string("/dev/zero"), dir.path("")}) {
        // The promise is shared and the path copied because the detached thread may outlive this
        // test if the load hangs. A future from std::async would wait for the thread in its
        // destructor and stall the test anyway.
        auto done = std::make_shared<std::promise<monitor::font_load>>();
        std::future<monitor::font_load> result = done->get_future();
        std::thread([done, path] { done->set_value(host::load_font(path)); }).detach();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << path << ": the loader waits";
        const monitor::font_load r = result.get();
        EXPECT_FALSE(r.ok()) << path;
        EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
        // Of the three paths only the scratch directory ends in a slash, and it gets its own
        // message.
        const bool is_dir = path.back() == '/';
        EXPECT_NE(r.error.find(is_dir ? "Is a directory" : "not a regular file"), std::string::npos)
            << r.error;
    }
}

}  // namespace
