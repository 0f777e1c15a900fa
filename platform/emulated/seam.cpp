// platform/pc.h on the emulated PC: every call goes to the one machine.
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/pc.h"

namespace pc {

namespace {
// Looked up once: every port access goes through here.
emu::machine& machine = emu::the_machine();
}  // namespace

std::uint8_t in8(std::uint16_t port) { return machine.in8(port); }
std::uint16_t in16(std::uint16_t port) {
    const std::uint8_t lo = in8(port);
    return std::uint16_t(lo | in8(std::uint16_t(port + 1)) << 8);
}

void disable_interrupts() { machine.cli(); }
void enable_interrupts() { machine.sti(); }

void bios_set_video_mode(std::uint8_t mode) { machine.set_video_mode(mode); }

void bios_set_dac_block(std::uint16_t first, std::uint16_t count, far_ptr table) {
    // ES:DX addresses the table; its offset wraps inside the segment like any far pointer.
    std::vector<std::uint8_t> rgb(3u * count);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = far_read8(far_add(table, std::uint16_t(i)));
    machine.set_dac_block(first, count, rgb.data());
}

int console_printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return n;
    }
    if (std::size_t(n) < sizeof small) {
        machine.console_write({small, std::size_t(n)});
    } else {
        std::vector<char> big(std::size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        machine.console_write({big.data(), std::size_t(n)});
    }
    va_end(again);
    return n;
}

bool key_available() { return machine.key_available(); }
void delay_ms(std::uint16_t ms) { machine.delay_ms(ms); }

}  // namespace pc
