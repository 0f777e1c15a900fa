// On DOS the advertisement stays on the screen after the program ends. When our standard
// output is a terminal, the page's final text screen is copied there as the run ends (by
// the program's exit, --until, a signal, the closed window, or by itself), so it stays in
// the user's terminal the same way: in the locale's character set (UTF-8, else ASCII
// stand-ins, as under the C locale), each row cut to the terminal's width.
#pragma once

#include "monitor/text.h"

namespace host {

// The character set that the locale (LC_ALL, LC_CTYPE, LANG) writes in.
monitor::text_charset locale_charset();

// Writes the page to standard output if it is a terminal.
void echo_page_to_terminal();

}  // namespace host
