#include "host/capture/ansi_art.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/capture/sauce.h"
#include "monitor/text.h"

namespace host {

namespace {

// The page's date, written into every file.
constexpr const char* art_date = "19950601";

// The VGA numbers its colours blue 1, green 2, red 4; SGR red 1, green 2, blue 4.
int sgr_colour(int vga) { return (vga & 1) << 2 | (vga & 2) | (vga & 4) >> 2; }

// The SGR sequence that takes the reader from attribute `from` to `to` ("" when none is
// needed). Bold and blink can only be switched off by a reset, after which the reader is
// at light grey on black (07h).
std::string sgr(std::uint8_t from, std::uint8_t to) {
    if (from == to) return "";
    std::string codes;
    auto add = [&](int code) { codes += (codes.empty() ? "" : ";") + std::to_string(code); };
    if ((from & 0x08 && !(to & 0x08)) || (from & 0x80 && !(to & 0x80))) {
        add(0);
        from = 0x07;
    }
    if (to & 0x08 && !(from & 0x08)) add(1);
    if (to & 0x80 && !(from & 0x80)) add(5);
    if ((to & 0x07) != (from & 0x07)) add(30 + sgr_colour(to & 0x07));
    if ((to & 0x70) != (from & 0x70)) add(40 + sgr_colour(to >> 4 & 0x07));
    return codes.empty() ? "" : "\x1b[" + codes + "m";
}

// The byte that draws `code`'s glyph in a reader.
char drawn(std::uint8_t code) {
    switch (code) {
        case 0x00:
            return ' ';
        case 0x09:
        case 0x0A:
        case 0x0D:
        case 0x1A:
        case 0x1B:
            return monitor::cp437_to_ascii(code);
        default:
            return char(code);
    }
}

// A cell that shows nothing but black: a blank on a black background.
bool shows_nothing(const text_screen& s, int row, int column, bool ice_colours) {
    const std::uint8_t code = s.code(row, column);
    const std::uint8_t background = s.attribute(row, column) & (ice_colours ? 0xF0 : 0x70);
    return (code == ' ' || code == 0) && background == 0;
}

// Columns first..last of a row, blanks at both ends dropped.
std::string field(const text_screen& s, int row, int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) {
        const std::uint8_t code = s.code(row, c);
        text += code < 0x20 ? ' ' : char(code);
    }
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

std::string joined(const std::string& a, const std::string& between, const std::string& b) {
    return a.empty() || b.empty() ? a + b : a + between + b;
}

// The rest of the name, framed in row 6 as "-= ... =-".
std::string unframed(std::string text) {
    if (text.starts_with("-=")) text.erase(0, 2);
    if (text.ends_with("=-")) text.erase(text.size() - 2);
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

page_credits credits_of(const text_screen& s) {
    return {joined(field(s, 5, 51, 64), " ", unframed(field(s, 6, 51, 64))),
            joined(field(s, 19, 29, 34), ", ", field(s, 19, 41, 48)), field(s, 19, 51, 56)};
}

std::string ansi_art(const text_screen& s, bool ice_colours) {
    std::string art = "\x1b[0m";
    std::uint8_t shown = 0x07;  // what the reader starts at, and comes to after a reset
    for (int row = 0; row < text_screen::rows; ++row) {
        int end = text_screen::columns;
        while (end > 0 && shows_nothing(s, row, end - 1, ice_colours)) --end;
        for (int column = 0; column < end; ++column) {
            const std::uint8_t attribute = s.attribute(row, column);
            art += sgr(shown, attribute);
            shown = attribute;
            art += drawn(s.code(row, column));
        }
        if (end < text_screen::columns && row + 1 < text_screen::rows) art += "\r\n";
    }
    art += sgr(shown, 0x07).empty() ? "" : "\x1b[0m";

    const page_credits credits = credits_of(s);
    sauce_ansi record{
        credits.title,        credits.author,    credits.group, art_date, std::uint32_t(art.size()),
        text_screen::columns, text_screen::rows, ice_colours};
    return art + end_of_file + sauce_record(record);
}

write_result write_ansi_art(const text_screen& s, bool ice_colours, const std::string& path) {
    const std::string bytes = ansi_art(s, ice_colours);
    return write_file_atomically(path, [&](std::FILE* out) -> std::string {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
            return std::strerror(errno);
        return {};
    });
}

}  // namespace host
