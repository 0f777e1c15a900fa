#include "host/run/page_echo.h"

#include <unistd.h>

#include <cstdio>

#include "monitor/font.h"
#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace host {

namespace {
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)),
            out += char(0x80 | (c & 0x3F));
    }
}
}  // namespace

std::string page_as_utf8() {
    if (emu::the_machine().video_mode() != 0x03) return "";
    std::string out;
    for (int row = 0; row < 20; ++row) {
        int end = 80;
        const auto code = [&](int col) {
            return pc::far_read8(pc::far_add(pc::text_memory, std::uint16_t(2 * (80 * row + col))));
        };
        while (end > 0 && (code(end - 1) == ' ' || code(end - 1) == 0)) --end;
        for (int col = 0; col < end; ++col) {
            const std::uint8_t c = code(col);
            append_utf8(out, c == 0 ? U' ' : monitor::cp437_to_unicode(c));
        }
        out += '\n';
    }
    return out;
}

void echo_page_to_terminal() {
    if (!isatty(STDOUT_FILENO)) return;
    const std::string page = page_as_utf8();
    std::fwrite(page.data(), 1, page.size(), stdout);
    std::fflush(stdout);
}

}  // namespace host
