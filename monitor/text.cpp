#include "monitor/text.h"

#include "monitor/font.h"

namespace monitor {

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

std::string text_as_utf8(std::span<const std::uint8_t> cells, int rows) {
    constexpr std::size_t columns = 80;
    std::string out;
    for (std::size_t row = 0; row < std::size_t(rows > 0 ? rows : 0); ++row) {
        if ((row + 1) * columns * 2 > cells.size()) break;
        const auto code = [&](std::size_t col) { return cells[2 * (row * columns + col)]; };
        std::size_t end = columns;
        while (end > 0 && (code(end - 1) == ' ' || code(end - 1) == 0)) --end;
        for (std::size_t col = 0; col < end; ++col) {
            const std::uint8_t c = code(col);
            append_utf8(out, c == 0 ? U' ' : cp437_to_unicode(c));
        }
        out += '\n';
    }
    return out;
}

}  // namespace monitor
