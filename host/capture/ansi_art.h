// The text screen as ANSI art, the way boards showed their screens: code page 437 bytes,
// SGR codes for the 16 attribute colours, CR LF at row ends, 80 columns, and a SAUCE
// record (sauce.h) with the board's name, its coders and their group from the page.
//
// Each cell's attribute becomes SGR codes: 30-37 for the foreground, with 1 (bold) for
// the bright half; 40-47 for the background; 5 (blink) for the attribute's top bit,
// which the reader takes as blinking or, when the record says iCE colours (the screen had
// blinking off), as the bright half of the background. Codes change only where the
// attribute does. Blanks at the end of a row that show no background are left out; a row
// that reaches the last column ends there, since readers move to the next row by
// themselves after it (a CR LF would give a blank row more). Five codes that readers act
// on instead of drawing (tab, line feed, carriage return, end of file, escape) are written
// as the ASCII characters nearest their glyphs; 00h is a space.
#pragma once

#include <string>

#include "host/capture/atomic_file.h"
#include "host/run/page_text.h"

namespace host {

// What the page says of itself, for the SAUCE record: the board's name (rows 5 and 6),
// its coders and their group (row 19); blank where the screen shows nothing there.
struct page_credits {
    std::string title, author, group;
};
page_credits credits_of(const text_screen& s);

// The whole file: the art, the end-of-file byte, the record. `ice_colours`: the top bit
// of an attribute brightens the background instead of blinking the character. The date
// is fixed, so the same screen always makes the same bytes.
std::string ansi_art(const text_screen& s, bool ice_colours);

// The file at `path`, whole or not at all (atomic_file.h).
write_result write_ansi_art(const text_screen& s, bool ice_colours, const std::string& path);

}  // namespace host
