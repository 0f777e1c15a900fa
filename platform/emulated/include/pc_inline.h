// The emulated PC's inline bodies for far memory: the drawing library moves whole surfaces
// through these every frame, so they index the emulated address space directly. And for
// the port calls of the program's tightest loops (a status poll a line, a DAC entry
// written in the status_blanking): with the port and bits as constants, as the program writes
// them, each call takes a short path inline (program_ports.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/emulated/program_ports.h"
#include "platform/ports.h"

namespace emu {
// Base of the emulated 1 MiB address space (plus the 64 KiB past it that FFFF:xxxx reaches).
extern std::uint8_t* const memory_base;
inline std::uint8_t* linear(pc::far_ptr p) {
    return memory_base + (std::uint32_t(p.segment) << 4) + p.offset;
}
// Set only while a test records the machine's bus (machine::set_bus_log).
extern void (*log_move)(pc::far_ptr dst, pc::far_ptr src, std::uint32_t pattern,
                        std::uint16_t dwords, bool fill);

}  // namespace emu

namespace pc {

// The status polls and DAC writes with the port and bits as constants, as the program
// writes them, each go to the short path made for them; other ports the general way.
[[gnu::always_inline]] inline std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask,
                                                     std::uint8_t want) {
    namespace p = emu::program_ports;
    using ports::input_status_1, ports::status_blanking, ports::status_retrace;
    if (port == input_status_1 && mask == status_retrace && want == 0)
        return p::status_until<status_retrace, 0>();
    if (port == input_status_1 && mask == status_retrace && want == status_retrace)
        return p::status_until<status_retrace, status_retrace>();
    if (port == input_status_1 && mask == status_blanking && want == 0)
        return p::status_until<status_blanking, 0>();
    if (port == input_status_1 && mask == status_blanking && want == status_blanking)
        return p::status_until<status_blanking, status_blanking>();
    return p::in8_until(port, mask, want);
}

[[gnu::always_inline]] inline std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask,
                                                       std::uint16_t want) {
    namespace p = emu::program_ports;
    using ports::input_status_1, ports::status_blanking, ports::status_retrace;
    if (port == input_status_1 && mask == status_blanking && want == 0)
        return p::status16_until<status_blanking, 0>();
    if (port == input_status_1 && mask == status_blanking && want == status_blanking)
        return p::status16_until<status_blanking, status_blanking>();
    if (port == input_status_1 && mask == status_retrace && want == 0)
        return p::status16_until<status_retrace, 0>();
    if (port == input_status_1 && mask == status_retrace && want == status_retrace)
        return p::status16_until<status_retrace, status_retrace>();
    return p::in16_until(port, mask, want);
}

[[gnu::always_inline]] inline void out8(std::uint16_t port, std::uint8_t value) {
    namespace p = emu::program_ports;
    if (port == ports::dac_data) return p::dac_data(value);
    if (port == ports::dac_write_index) return p::dac_write_index(value);
    p::out8(port, value);
}

inline std::uint8_t far_read8(far_ptr p) { return *emu::linear(p); }
inline void far_write8(far_ptr p, std::uint8_t v) { *emu::linear(p) = v; }
inline std::uint32_t far_read32(far_ptr p) {
    std::uint32_t v;
    std::memcpy(&v, emu::linear(p), 4);
    return v;
}
inline void far_write32(far_ptr p, std::uint32_t v) { std::memcpy(emu::linear(p), &v, 4); }

inline void far_fill32(far_ptr dst, std::uint32_t value, std::uint16_t dwords) {
    if (emu::log_move) [[unlikely]]
        emu::log_move(dst, {}, value, dwords, true);
    if (dst.offset + 4u * dwords <= 0x10000u) {
        std::uint8_t* d = emu::linear(dst);
        if (value == (value & 0xFF) * 0x01010101u) {  // one colour in all four bytes
            std::memset(d, int(value & 0xFF), 4u * dwords);
            return;
        }
        for (std::uint32_t i = 0; i < dwords; ++i) std::memcpy(d + 4 * i, &value, 4);
        return;
    }
    for (; dwords != 0; --dwords, dst = far_add(dst, 4)) far_write32(dst, value);
}

inline void far_copy32(far_ptr dst, far_ptr src, std::uint16_t dwords) {
    if (emu::log_move) [[unlikely]]
        emu::log_move(dst, src, 0, dwords, false);
    const std::uint8_t* s = emu::linear(src);
    std::uint8_t* d = emu::linear(dst);
    const std::uint32_t bytes = 4u * dwords;
    const bool wraps = dst.offset + bytes > 0x10000u || src.offset + bytes > 0x10000u;
    const bool overlaps = d != s && d < s + bytes && s < d + bytes;  // ascending order would show
    if (!wraps && !overlaps) {
        std::memmove(d, s, bytes);
        return;
    }
    for (; dwords != 0; --dwords, dst = far_add(dst, 4), src = far_add(src, 4))
        far_write32(dst, far_read32(src));
}

}  // namespace pc
