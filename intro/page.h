// The text page: the advertisement left on the 80 x 25 screen after the graphics phase,
// a block-letter logo beside the board's name, the company, host system, slogan, the
// two nodes with their operators, and the credits, between two rule rows.
//
// It is plain text on standard output. It sets no colours and never moves the cursor:
// the console's newline, tab (to the next multiple of 8) and wrap-after-column-79 rules
// lay it out, because every row but the last is exactly 80 columns wide once its tabs
// are expanded. On an empty screen with the cursor at row 0, column 0 it fills rows 4
// to 19 and leaves the cursor in row 20, column 0, without scrolling.
#pragma once

namespace intro {

// The page's first string: four newlines, then the 80-byte rule row (row 4).
extern const char page_opening[];
// The rule row alone, the same bytes printed again as row 18: page_opening + 4.
extern const char* const page_rule;

// Writes the page: 16 prints of 15 stored strings (the rule twice), each string its
// own format. Sent to a file or pipe it gives 1,180 bytes of row text and five newlines.
void print_page();

}  // namespace intro
