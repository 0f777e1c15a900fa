// The text page's strings, in code page 437, and the order they are printed in.
//
// What the console makes of them (rows 4 to 19; everything else stays blank):
//
//  4 · ··∙∙--────────────────────────────────────────────────────────────────--∙∙·· ·
//  5         ■▀▀▀▀▀▀▀▀▀▀▀▀   ■▀▀▀▀▀▀   ■▀▀     ■▀▀      Jovreharbourne
//  6                  ■▀▀▀ ■▀▀     ■▀▀ ■▀▀     ■▀▀      -= Data BBS =-
//  7      ▄▀▄         ■▀▀▀ ■▀▀     ■▀▀  ■▀▀   ■▀▀
//  8    ▄▀   ▀▄       ■▀▀▀ ■▀▀     ■▀▀  ■▀▀   ■▀▀  ■▀▀▀▀▀▀▀▀▀  ■▀▀▀▀▀▀▀▀       ▄
//  9  ▄▀       ▀▄   ▄ ■▀▀▀ ■▀▀     ■▀▀   ■▀▀ ■▀▀   ■▀▀     ■▀▀ ■▀▀▀▀▀▀▀▀▀▄   ▄▀ ▀▄
// 10         ■▀▀ ▀▄▀  ■▀▀▀ ■▀▀     ■▀▀    ■▀▀▀▀    ■▀▀▀▀▀▀▀▀▀  ■▀▀        ▀▄▀ [α] ▀
// 11         ■▀▀▀▀▀▀▀▀▀▀▀    ■▀▀▀▀▀▀       ■▀▀     ■▀▀   ■▀▀▀▀ ■▀▀▀▀▀▀▀▀▀▀
// 12             ───══ V·E·L·L·M·A·R·K  D·A·T·A  S·E·R·V·I·C·E·S ══───
// 13         Host: KestrelDOS 6.22 -- TriLink BBS 2.10 w/ VGA+ANSI graphics
// 14              Where the night owls trade files till the sun is up!
// 15                                 -* sysops *-
// 16   tty1:(512)555-0143    -=Quillfang=-  -=Marrowdust=-    tty2:(512)555-0187
// 17        14.4k v32bis              -=Zephyk=-                   28.8k v34,VFC
// 18 · ··∙∙--────────────────────────────────────────────────────────────────--∙∙·· ·
// 19                      Coding: Flintz -==- Gloamrat :Kilnox
//
// Rows 5, 6 and 10 to 14 start with a tab for their first 8 blank columns and row 15
// with four for 32; trailing spaces carry each row to column 79, so the console wraps
// to the next row by itself. No string but the first and the last holds a newline,
// and none a '%': each is printed as its own format.
#include "intro/page.h"

#include "platform/pc.h"

namespace intro {

const char page_opening[] =
    "\n\n\n\n\xFA \xFA\xFA\xF9\xF9--\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4--\xF9\xF9\xFA\xFA \xFA";
const char* const page_rule = page_opening + 4;

namespace {

const char board_name_row[] =
    "\t\xFE\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF   \xFE\xDF\xDF\xDF\xDF"
    "\xDF\xDF   \xFE\xDF\xDF     \xFE\xDF\xDF      Jovreharbourne               ";
const char board_name_rest_row[] =
    "\t         \xFE\xDF\xDF\xDF \xFE\xDF\xDF     \xFE\xDF\xDF \xFE\xDF\xDF     \xFE"
    "\xDF\xDF      -= Data BBS =-               ";
const char logo_row_7[] =
    "     \xDC\xDF\xDC         \xFE\xDF\xDF\xDF \xFE\xDF\xDF     \xFE\xDF\xDF  \xFE"
    "\xDF\xDF   \xFE\xDF\xDF                                    ";
const char logo_row_8[] =
    "   \xDC\xDF   \xDF\xDC       \xFE\xDF\xDF\xDF \xFE\xDF\xDF     \xFE\xDF\xDF  "
    "\xFE\xDF\xDF   \xFE\xDF\xDF  \xFE\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF  \xFE\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF       \xDC     ";
const char logo_row_9[] =
    " \xDC\xDF       \xDF\xDC   \xDC \xFE\xDF\xDF\xDF \xFE\xDF\xDF     \xFE\xDF\xDF  "
    " \xFE\xDF\xDF \xFE\xDF\xDF   \xFE\xDF\xDF     \xFE\xDF\xDF \xFE\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDC   \xDC\xDF \xDF\xDC   ";
const char logo_row_10[] =
    "\t\xFE\xDF\xDF \xDF\xDC\xDF  \xFE\xDF\xDF\xDF \xFE\xDF\xDF     \xFE\xDF\xDF    "
    "\xFE\xDF\xDF\xDF\xDF    \xFE\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF  \xFE\xDF\xDF  "
    "      \xDF\xDC\xDF [\xE0] \xDF  ";
const char logo_row_11[] =
    "\t\xFE\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF    \xFE\xDF\xDF\xDF\xDF\xDF"
    "\xDF       \xFE\xDF\xDF     \xFE\xDF\xDF   \xFE\xDF\xDF\xDF\xDF \xFE\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF           ";
const char company_row[] =
    "\t    \xC4\xC4\xC4\xCD\xCD V\xFA"
    "E\xFAL\xFAL\xFAM\xFA"
    "A\xFAR\xFAK  D\xFA"
    "A"
    "\xFAT\xFA"
    "A  S\xFA"
    "E\xFAR\xFAV\xFAI\xFA"
    "C\xFA"
    "E\xFAS \xCD\xCD\xC4\xC4"
    "\xC4               ";
const char host_row[] =
    "\tHost: KestrelDOS 6.22 -- TriLink BBS 2.10 w/ VGA+ANSI graphics          ";
const char slogan_row[] =
    "\t     Where the night owls trade files till the sun is up!               ";
const char sysops_row[] = "\t\t\t\t-* sysops *-                                    ";
const char nodes_row[] =
    "  tty1:(512)555-0143    -=Quillfang=-  -=Marrowdust=-    tty2:(512)555-0187     ";
const char speeds_row[] =
    "       14.4k v32bis              -=Zephyk=-                   28.8k v34,VFC     ";
const char credits_row[] = "                     Coding: Flintz -==- Gloamrat :Kilnox\n";

}  // namespace

// The strings are formats with nothing to convert; they are not literals at the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void print_page() {
    pc::console_printf(page_opening);  // rows 0 to 3 blank, the rule in row 4
    pc::console_printf(board_name_row);
    pc::console_printf(board_name_rest_row);
    pc::console_printf(logo_row_7);
    pc::console_printf(logo_row_8);
    pc::console_printf(logo_row_9);
    pc::console_printf(logo_row_10);
    pc::console_printf(logo_row_11);
    pc::console_printf(company_row);
    pc::console_printf(host_row);
    pc::console_printf(slogan_row);
    pc::console_printf(sysops_row);
    pc::console_printf(nodes_row);
    pc::console_printf(speeds_row);
    pc::console_printf(page_rule);  // row 18
    pc::console_printf(credits_row);
}

#pragma GCC diagnostic pop

}  // namespace intro
