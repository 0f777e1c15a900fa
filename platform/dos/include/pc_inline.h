// The real PC's inline bodies: port instructions, the interrupt flag and far memory through
// FS and GS, so that the program's inner loops are the instructions themselves.
//
// The compiler keeps DS, ES and SS on our one near segment and never touches FS or GS, so
// far memory loads a segment into one of those two and addresses it with a 16-bit register:
// 16-bit addressing is what makes offsets wrap at 64 KiB in hardware, as the seam promises.
// The string moves need ES as their destination; they save and restore it around the move.
#pragma once

#include <cstdint>

namespace pc {

inline std::uint8_t in8(std::uint16_t port) {
    std::uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

inline std::uint16_t in16(std::uint16_t port) {
    std::uint16_t value;
    asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void out8(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

inline std::uint8_t in8_until(std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
    std::uint8_t value;
    do value = in8(port);
    while ((value & mask) != want);
    return value;
}

inline std::uint16_t in16_until(std::uint16_t port, std::uint16_t mask, std::uint16_t want) {
    std::uint16_t value;
    do value = in16(port);
    while ((value & mask) != want);
    return value;
}

inline void disable_interrupts() { asm volatile("cli" ::: "memory"); }
inline void enable_interrupts() { asm volatile("sti" ::: "memory"); }

inline std::uint8_t far_read8(far_ptr p) {
    std::uint8_t value;
    asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%w2), %b0"
                 : "=q"(value)
                 : "r"(p.segment), "b"(p.offset)
                 : "memory");
    return value;
}

inline void far_write8(far_ptr p, std::uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%w1)"
                 :
                 : "r"(p.segment), "b"(p.offset), "q"(value)
                 : "memory");
}

inline std::uint32_t far_read32(far_ptr p) {
    std::uint32_t value;
    asm volatile("movw %w1, %%gs\n\tmovl %%gs:(%w2), %0"
                 : "=r"(value)
                 : "r"(p.segment), "b"(p.offset)
                 : "memory");
    return value;
}

inline void far_write32(far_ptr p, std::uint32_t value) {
    asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%w1)"
                 :
                 : "r"(p.segment), "b"(p.offset), "r"(value)
                 : "memory");
}

// REP STOSD with 16-bit addressing: DI wraps inside the segment, CX counts.
inline void far_fill32(far_ptr dst, std::uint32_t value, std::uint16_t dwords) {
    std::uint32_t di = dst.offset, cx = dwords;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep stosl %%eax, %%es:(%%di)\n\t"
        "popw %%es"
        : "+D"(di), "+c"(cx)
        : "a"(value), "r"(dst.segment)
        : "memory");
}

// REP MOVSD with 16-bit addressing from FS:SI to ES:DI, one double-word after the other.
inline void far_copy32(far_ptr dst, far_ptr src, std::uint16_t dwords) {
    std::uint32_t di = dst.offset, si = src.offset, cx = dwords;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "movw %w4, %%fs\n\t"
        "rep movsl %%fs:(%%si), %%es:(%%di)\n\t"
        "popw %%es"
        : "+D"(di), "+S"(si), "+c"(cx)
        : "r"(dst.segment), "r"(src.segment)
        : "memory");
}

}  // namespace pc
