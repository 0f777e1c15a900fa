// The text screen as ANSI art: the bytes of rows and colours, and the SAUCE record. How an
// independent reader draws the files is ansi_art_reader_test's.
#include "host/capture/ansi_art.h"

#include <gtest/gtest.h>

#include "host/capture/sauce.h"
#include "tests/host/scratch_dir.h"

namespace {

using host::text_screen;

// A screen of blanks in light grey on black, as the mode set leaves it.
text_screen blank_screen() {
    text_screen s;
    // A cell is two bytes, the character and then its attribute, so the loop steps by 2. Attribute
    // 0x07 is foreground 7 in the low bits over background 0 in the high ones.
    for (std::size_t i = 0; i < s.memory.size(); i += 2) s.memory[i] = ' ', s.memory[i + 1] = 0x07;
    return s;
}

// Rows and columns count from 0, with 80 cells to a row: row 1, column 76 starts at byte (80 + 76)
// * 2 = 312. Nothing stops at the right edge, so a longer text runs on into the next row, and the
// caller must keep it inside the screen.
void put(text_screen& s, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = (std::size_t(row) * 80 + std::size_t(column) + i) * 2;
        s.memory[at] = std::uint8_t(text[i]);
        s.memory[at + 1] = attribute;
    }
}

// The art alone: what comes before the end-of-file byte.
std::string art_of(const std::string& file) { return file.substr(0, file.size() - 129); }

std::string crlf(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// The expected strings follow from the attribute bits: 0-2 foreground, 3 bold, 4-6 background, 7
// blink. The screen numbers blue 1 and red 4 where ANSI has them the other way round, so 0x1E
// becomes 1;33;44. Bold and blink are taken off by a reset, which also drops the colours: from
// 0x97 to 0x17 the background stays blue, yet 44 has to be sent again.
TEST(ansi_art, colours_change_only_where_the_attribute_does) {
    const struct {
        const char* what;
        std::uint8_t attributes[3];
        const char* expected;  // row 0 of the art, the file's opening reset left out
    } cases[] = {
        {"plain", {0x07, 0x07, 0x07}, "ABC"},
        {"bright yellow on blue, then back", {0x07, 0x1E, 0x07}, "A\x1b[1;33;44mB\x1b[0mC"},
        {"red, then bright red: bold added", {0x04, 0x0C, 0x0C}, "\x1b[31mA\x1b[1mBC"},
        {"cyan on brown, then green on brown", {0x63, 0x62, 0x62}, "\x1b[36;43mA\x1b[32mBC"},
        {"the top bit: blink, taken off by a reset",
         {0x87, 0x97, 0x17},
         "\x1b[5mA\x1b[44mB\x1b[0;44mC"},
        {"bright on bright: every code", {0xFC, 0xFC, 0x70}, "\x1b[1;5;31;47mAB\x1b[0;30;47mC"},
    };
    for (const auto& c : cases) {
        text_screen s = blank_screen();
        // Each letter gets a cell and an attribute of its own, so a code between two letters can
        // come only from the change between their attributes.
        for (int i = 0; i < 3; ++i) put(s, 0, i, std::string(1, char('A' + i)), c.attributes[i]);
        const std::string art = art_of(host::ansi_art(s, true));
        // Searching backwards from position 0 can match only at the start. The next line relies on
        // this when it skips the four bytes of the reset.
        ASSERT_EQ(art.rfind("\x1b[0m", 0), 0u) << c.what;
        const std::string row = art.substr(4, art.find("\r\n") - 4);
        EXPECT_EQ(row, c.expected) << c.what;
    }
}

TEST(ansi_art, rows_end_in_crlf_after_their_last_visible_cell) {
    text_screen s = blank_screen();
    put(s, 0, 0, "left", 0x07);
    put(s, 1, 76, "edge", 0x07);               // reaches column 79: the reader wraps by itself
    put(s, 2, 5, "   ", 0x10);                 // blanks on blue show: kept
    put(s, 3, 0, std::string(80, ' '), 0x0F);  // blanks on black show nothing, whatever the fg
    put(s, 24, 0, "last", 0x07);               // the last row ends the art: no line end after it
    const std::string art = art_of(host::ansi_art(s, false));
    // Row 1 fills the line and gets no CR LF, so row 2's five blanks follow "edge" directly. Rows
    // 3 to 23 show nothing, which makes 21 bare line ends. They send no colour codes either, so
    // black on blue is still in force at row 24 and 37;40 must undo it.
    EXPECT_EQ(art, "\x1b[0mleft\r\n" + std::string(76, ' ') + "edge" + "     \x1b[30;44m   \r\n" +
                       crlf(21) + "\x1b[37;40mlast");
}

TEST(ansi_art, codes_that_readers_act_on_are_drawn_by_their_nearest_ascii) {
    text_screen s = blank_screen();
    // A list of characters keeps the leading zero byte, where a string literal would end at it.
    const std::string codes = {'\x00', '\x01', '\x09', '\x0A', '\x0D',
                               '\x1A', '\x1B', '\x7F', '\xDB', '\xFF'};
    put(s, 0, 0, codes, 0x07);
    const std::string art = art_of(host::ansi_art(s, false));
    const std::string row = art.substr(4, art.find("\r\n") - 4);
    // In order, 0x00 becomes a blank, 0x09 '0', 0x0A 'o', 0x0D 'd', 0x1A '>' and 0x1B '<', while
    // the others pass unchanged. The literal is split after \x01 because the '0' that follows
    // would otherwise be read as another hex digit.
    EXPECT_EQ(row, std::string(" \x01") + "0od><" + "\x7F\xDB\xFF");
    EXPECT_EQ(art.find('\x1A'), std::string::npos);
    EXPECT_EQ(art.rfind('\x1B'), 0u) << "no escape but the opening reset";
}

TEST(ansi_art, the_sauce_record_describes_the_screen) {
    text_screen s = blank_screen();
    put(s, 5, 51, "Gravelmoor    ", 0x07);
    put(s, 6, 51, "-= Online =-", 0x07);
    put(s, 19, 29, "Pikkel -==- Wrenfeld :Mossax", 0x07);
    for (bool ice : {false, true}) {
        const std::string file = host::ansi_art(s, ice);
        ASSERT_GT(file.size(), 129u);
        const std::string art = art_of(file), record = file.substr(file.size() - 128);
        EXPECT_EQ(file[art.size()], '\x1A');
        // Reads n bytes as a little-endian number, last byte first: 50 00 in hex gives 0x0050, or
        // 80.
        const auto le = [&](std::size_t at, std::size_t n) {
            std::uint32_t v = 0;
            for (std::size_t i = n; i-- > 0;) v = v << 8 | std::uint8_t(record[at + i]);
            return v;
        };
        // Text is padded to the width of its field, with blanks for the title (17 + 18 = 35) and
        // zero bytes for the font name (7 + 15 = 22). The title joins two rows of the page without
        // their dashes and padding, and the credits line is split into authors and group.
        const struct {
            std::size_t at;
            std::string bytes;
        } fields[] = {
            {0, "SAUCE00"},
            {7, "Gravelmoor Online" + std::string(18, ' ')},
            {42, "Pikkel, Wrenfeld" + std::string(4, ' ')},
            {62, "Mossax" + std::string(14, ' ')},
            {82, "19950601"},
            {94, "\x01\x01"},                     // character, ANSi
            {100, std::string("\0\0\0\0\0", 5)},  // TInfo3, TInfo4, no comments
            {106, "IBM VGA" + std::string(15, '\0')},
        };
        for (const auto& f : fields)
            EXPECT_EQ(record.substr(f.at, f.bytes.size()), f.bytes) << "at " << f.at;
        // The size counts the art alone, without the end-of-file byte between it and the record.
        EXPECT_EQ(le(90, 4), art.size()) << "the size of the art";
        EXPECT_EQ(le(96, 2), 80u);
        EXPECT_EQ(le(98, 2), 25u);
        // 9-pixel letters (bits 1-2: 2), legacy aspect (bits 3-4: 1), iCE colours (bit 0).
        EXPECT_EQ(std::uint8_t(record[105]), ice ? 0x0D : 0x0C);
    }
}

TEST(ansi_art, credits_come_from_the_page_and_a_blank_screen_has_none) {
    text_screen s = blank_screen();
    const host::page_credits none = host::credits_of(s);
    EXPECT_EQ(none.title + none.author + none.group, "");
    put(s, 19, 29, "Pikkel", 0x07);  // one coder only: no comma
    EXPECT_EQ(host::credits_of(s).author, "Pikkel");
    const std::string file = host::ansi_art(s, false);
    const std::string record = file.substr(file.size() - 128);
    // A page with an author but no title still has a title field, 35 blanks wide.
    EXPECT_EQ(record.substr(7, 35), std::string(35, ' '));
}

TEST(ansi_art, the_file_appears_whole_and_the_same_each_time) {
    host_test::scratch_dir dir;
    text_screen s = blank_screen();
    put(s, 10, 10, "\xFE\xDF\xDF", 0x1F);
    const std::string path = dir.path("page.ans");
    ASSERT_TRUE(host::write_ansi_art(s, false, path).ok());
    const std::vector<std::uint8_t> first = host_test::read_file(path);
    // The second write finds the file already there and must replace it with the same bytes, so
    // nothing in the record may depend on when it was written.
    ASSERT_TRUE(host::write_ansi_art(s, false, path).ok());
    EXPECT_EQ(host_test::read_file(path), first);
    EXPECT_EQ(std::string(first.begin(), first.end()), host::ansi_art(s, false));
    const host::write_result r = host::write_ansi_art(s, false, dir.path("no/such/page.ans"));
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("no/such/page.ans"), std::string::npos) << r.error;
    // The failed write must neither create the missing directories nor leave a partial file
    // behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"page.ans"});
}

}  // namespace
