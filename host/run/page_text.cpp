/*
 * Copies the 80x25 text screen, from the live machine or from a captured frame, into one common
 * structure, and turns the live one into lines of text. In any other video mode there is no screen
 * to give.
 */
#include "host/run/page_text.h"

#include <algorithm>

#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace host {

std::optional<text_screen> current_text_screen() {
    const emu::machine_view& m = emu::the_machine();
    if (m.video_mode() != pc::mode_text_80x25) return std::nullopt;
    text_screen s;
    // The index stays below 4000 (80 * 25 * 2), so the 16-bit offset cannot wrap.
    for (std::size_t i = 0; i < s.memory.size(); ++i)
        s.memory[i] = pc::far_read8(pc::far_add(pc::text_memory, std::uint16_t(i)));
    s.cursor_row = m.cursor_row();
    s.cursor_col = m.cursor_col();
    return s;
}

std::optional<text_screen> text_screen_of(const emu::frame& f) {
    if (f.mode != pc::mode_text_80x25) return std::nullopt;
    text_screen s;
    // Bounded by the shorter side: a frame with less memory leaves the remaining cells zero, and a
    // longer one is cut.
    std::copy_n(f.memory.begin(), std::min(f.memory.size(), s.memory.size()), s.memory.begin());
    s.cursor_row = f.text.cursor_row;
    s.cursor_col = f.text.cursor_col;
    return s;
}

std::string page_lines(monitor::text_charset charset, int columns) {
    const std::optional<text_screen> s = current_text_screen();
    if (!s) return "";
    return monitor::text_as(s->first_rows(page_rows), page_rows, charset, columns);
}

}  // namespace host
