// On DOS the advertisement stays on the screen after the program ends. When our standard
// output is a terminal, the page's final text screen is copied there as the run ends, in
// UTF-8, so it stays in the user's terminal the same way.
#pragma once

#include <string>

namespace host {

// Rows 0 to 19 of the emulated text screen as UTF-8 lines, trailing spaces dropped; ""
// when the machine is not in text mode.
std::string page_as_utf8();

// Writes page_as_utf8() to standard output if it is a terminal.
void echo_page_to_terminal();

}  // namespace host
