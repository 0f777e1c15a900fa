#include "host/run/page_echo.h"

#include <unistd.h>

#include <array>
#include <cstdio>

#include "host/run/standard_output.h"
#include "monitor/text.h"
#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace host {

std::string page_as_utf8() {
    if (emu::the_machine().video_mode() != 0x03) return "";
    std::array<std::uint8_t, 80 * 20 * 2> cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = pc::far_read8(pc::far_add(pc::text_memory, std::uint16_t(i)));
    return monitor::text_as_utf8(cells, 20);
}

void echo_page_to_terminal() {
    if (!isatty(STDOUT_FILENO)) return;
    const std::string page = page_as_utf8();
    write_stdout(page);
}

}  // namespace host
