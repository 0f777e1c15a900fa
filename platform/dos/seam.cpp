// The seam's calls that go to the BIOS and DOS, and the far statics.
#include <cstdint>

#include "platform/dos/bios.h"
#include "platform/dos/dos.h"
#include "platform/libc/format.h"
#include "platform/pc.h"

extern "C" char __stack_top[];  // the end of our near segment (dos.ld)

namespace dos {

void write(std::uint16_t handle, const char* data, std::uint16_t bytes) {
    registers r;
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = bytes;
    r.edx = std::uint16_t(reinterpret_cast<std::uintptr_t>(data));
    interrupt<0x21>(r);
}

void exit(std::uint8_t status) {
    registers r;
    r.eax = 0x4C00u | status;
    interrupt<0x21>(r);
    __builtin_unreachable();
}

}  // namespace dos

namespace pc {

void bios_set_video_mode(std::uint8_t mode) {
    dos::registers r;
    r.eax = mode;  // AH = 00h
    dos::interrupt<0x10>(r);
}

void bios_set_dac_block(std::uint16_t first, std::uint16_t count, far_ptr table) {
    dos::registers r;
    r.eax = 0x1012;
    r.ebx = first;
    r.ecx = count;
    r.edx = table.offset;
    r.es = table.segment;
    dos::interrupt<0x10>(r);
}

bool key_available() {
    dos::registers r;
    r.eax = 0x0100;
    dos::interrupt<0x16>(r);
    return !r.zero;
}

namespace {

// The BIOS's count of timer ticks since midnight, 18.2 a second.
constexpr far_ptr bios_tick_count{0x0040, 0x006C};

// Where INT 15h AH = 86h is missing: whole timer ticks, at least one, enough to cover `ms`.
void delay_by_ticks(std::uint16_t ms) {
    std::uint16_t ticks = std::uint16_t((std::uint32_t(ms) + 54) / 55);
    if (ticks == 0) ticks = 1;
    std::uint8_t last = far_read8(bios_tick_count);
    while (ticks != 0) {
        const std::uint8_t now = far_read8(bios_tick_count);
        if (now != last) {
            last = now;
            --ticks;
        }
    }
}

}  // namespace

void delay_ms(std::uint16_t ms) {
    const std::uint32_t us = std::uint32_t(ms) * 1000;
    dos::registers r;
    r.eax = 0x8600;
    r.ecx = us >> 16;
    r.edx = us & 0xFFFF;
    dos::interrupt<0x15>(r);
    if (r.carry) delay_by_ticks(ms);
}

namespace {

// Standard output in pieces of up to 128 bytes, each newline written as CR LF, as a DOS C
// runtime does in text mode. DOS's own console expands the tabs and wraps the rows.
struct console_buffer {
    char bytes[128];
    std::uint16_t used = 0;

    void flush() {
        if (used != 0) dos::write(1, bytes, used);
        used = 0;
    }
    void put(char c) {
        if (used + 2u > sizeof bytes) flush();
        if (c == '\n') bytes[used++] = '\r';
        bytes[used++] = c;
    }
};

void put_console(char c, void* context) { static_cast<console_buffer*>(context)->put(c); }

}  // namespace

int console_printf(const char* format, ...) {
    console_buffer out;
    __builtin_va_list args;
    __builtin_va_start(args, format);
    const int count = libc::format(put_console, &out, format, args);
    __builtin_va_end(args);
    out.flush();
    return count;
}

// Segments from just above our near segment upwards, up to the end of the memory block
// DOS gave us (the word at offset 2 of the program segment prefix). A buffer that does not
// fit is only counted: the start-up then says how much the program needs and stops, as
// DOS stops a program that it cannot load.
namespace {

std::uint32_t next_segment = 0;  // the first paragraph not yet reserved

// The first paragraph past our near segment.
std::uint32_t near_end_segment() {
    std::uint16_t code_segment;
    asm("movw %%cs, %0" : "=r"(code_segment));
    return code_segment + (std::uint32_t(reinterpret_cast<std::uintptr_t>(__stack_top)) + 15) / 16;
}

std::uint16_t memory_top() {
    const far_ptr psp_top{dos::psp_segment, 2};
    return std::uint16_t(far_read8(psp_top) | far_read8(far_add(psp_top, 1)) << 8);
}

}  // namespace

far_ptr reserve_far_static(std::uint32_t bytes, const void* initial) {
    if (next_segment == 0) next_segment = near_end_segment();
    const far_ptr block{std::uint16_t(next_segment), 0};
    next_segment += (bytes + 15) / 16;
    if (next_segment > memory_top()) return block;

    const std::uint16_t dwords = std::uint16_t(bytes / 4), tail = std::uint16_t(bytes % 4);
    if (initial == nullptr) {
        far_fill32(block, 0, dwords);
        for (std::uint16_t i = 0; i < tail; ++i) far_write8(far_add(block, 4 * dwords + i), 0);
        return block;
    }
    std::uint16_t data_segment;
    asm("movw %%ds, %0" : "=r"(data_segment));
    const far_ptr source{data_segment, std::uint16_t(reinterpret_cast<std::uintptr_t>(initial))};
    far_copy32(block, source, dwords);
    for (std::uint16_t i = 0; i < tail; ++i)
        far_write8(far_add(block, 4 * dwords + i), far_read8(far_add(source, 4 * dwords + i)));
    return block;
}

}  // namespace pc

dos::memory_use dos::far_memory_use() {
    const std::uint32_t end = pc::next_segment != 0 ? pc::next_segment : pc::near_end_segment();
    return {end - psp_segment, std::uint32_t(pc::memory_top()) - psp_segment};
}
