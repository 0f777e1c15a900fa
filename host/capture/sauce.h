// The SAUCE record that boards and art viewers read at the end of an ANSI art file: its
// title, author and group, its date, and how to show it (the size of its text screen, the
// font, the letter spacing and the pixel shape). Only what character art of the ANSi kind
// needs, with no comment block. The public layout: 128 bytes, "SAUCE00" first, numbers
// little-endian, text fields in code page 437 padded with spaces, the font name with NULs;
// the file has an end-of-file byte (1Ah) before the record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct sauce_ansi {
    std::string title, author, group;  // cut to 35, 20 and 20 bytes
    std::string date;                  // CCYYMMDD
    std::uint32_t file_size = 0;       // of the art before the end-of-file byte
    std::uint16_t columns = 80, lines = 25;
    // A set blink bit of an attribute (SGR 5) means a bright background: iCE colours.
    bool ice_colours = false;
};

inline constexpr std::size_t sauce_size = 128;
inline constexpr char end_of_file = '\x1A';
// The font every one of our files names: the VGA's own, 9 x 16 cells.
inline constexpr std::string_view sauce_font = "IBM VGA";

// The 128 bytes, shown with 9-pixel letters (the VGA's ninth dot column, repeated for line
// drawing codes) at the legacy aspect (the picture stretched to 4:3, as the monitor did).
std::string sauce_record(const sauce_ansi& s);

}  // namespace host
