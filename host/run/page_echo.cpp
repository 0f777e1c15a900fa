#include "host/run/page_echo.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "host/run/page_text.h"
#include "host/run/progress.h"
#include "host/run/standard_output.h"

namespace host {

namespace {

// The terminal's width, or 80 when it does not say.
int terminal_columns() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

}  // namespace

// Asked of the environment's locale without making it the program's own.
monitor::text_charset locale_charset() {
    const locale_t l = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (l == locale_t(0)) return monitor::text_charset::ascii;
    const char* codeset = nl_langinfo_l(CODESET, l);
    const bool utf8 =
        codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    // The comparison is done by now, as codeset may point into the locale being freed.
    freelocale(l);
    return utf8 ? monitor::text_charset::utf8 : monitor::text_charset::ascii;
}

void echo_page_to_terminal() {
    if (!isatty(STDOUT_FILENO)) return;
    end_progress_line();  // on the same terminal, most likely
    write_stdout(page_lines(locale_charset(), terminal_columns()));
}

}  // namespace host
