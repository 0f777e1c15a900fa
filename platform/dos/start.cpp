// The start-up: what a C runtime does before main, and the checks that the PC can run us.
//
// The executable is one near segment (code, data, .bss and the stack, under 64 KiB) loaded
// at offset 0; its header starts us at _start with CS and SS on that segment, and DS and ES
// on the program segment prefix. _start points DS and ES at our segment and makes sure the
// processor is a 386, in instructions that an 8086 and a 286 run too, since everything
// after that is 386 code. Then it zeroes the high half of ESP (the compiler addresses the
// stack with ESP) and .bss, and calls dos_start, which looks for a VGA (for a program that
// needs one) and a 387, runs the static initialisers (which reserve the far buffers),
// checks that they fitted and runs the program. Its status goes back to DOS by INT 21h
// AH = 4Ch.
#include <cstdint>

#include "platform/dos/bios.h"
#include "platform/dos/dos.h"

extern "C" {
using initialiser = void (*)();
extern const initialiser __init_array_start[], __init_array_end[];
int dos_start();
}

// The processor check. FLAGS bits 12-15 always read 1 on an 8086 or 80186 and always read
// 0 on a 286 in real mode; a 386 lets a program set and clear them (IOPL and NT). The
// assembler is held to the 8086's instructions until cpu_is_386, where the program's own
// code begins, and the message goes out through DOS's handle 2 (standard error, the
// console) with a status of 1.
asm(R"(
    .pushsection .rodata
needs_386_message:
    .ascii "BBSINTRO needs a 386 or later.\r\n"
needs_386_message_end:
    .popsection

    .pushsection .text.start, "ax", @progbits
    .code16
    .arch i8086
    .globl _start
_start:
    cld
    movw %ds, %bx
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je not_386
    movw %cx, %ax
    orw $0xF000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0xF000, %ax
    jnz cpu_is_386
not_386:
    movw $0x4000, %ax
    movw $2, %bx
    movw $needs_386_message_end - needs_386_message, %cx
    movw $needs_386_message, %dx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
    .arch i386
    .arch .387
cpu_is_386:
    movl $__stack_top, %esp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %bx, _ZN3dos11psp_segmentE
    calll dos_start
    movb $0x4C, %ah
    int $0x21
    .code16gcc
    .popsection
)");

namespace dos {

std::uint16_t psp_segment = 0;  // set by _start once .bss is zeroed
bool has_387 = false;

namespace {

// FNINIT leaves a status word of 0 and a control word of 037Fh where there is a unit at
// all; without one the stores write nothing. A 387 tells +infinity from -infinity, a 287
// (projective by default after FNINIT) does not, and only a 387 has FSIN.
bool detect_387() {
    std::uint16_t status = 0x5A5A, control = 0;
    asm volatile("fninit\n\tfnstsw %0" : "+m"(status));
    if ((status & 0xFF) != 0) return false;
    asm volatile("fnstcw %0" : "=m"(control));
    if ((control & 0x103F) != 0x003F) return false;
    const std::uint64_t infinity = 0x7FF0000000000000u;
    std::uint16_t compare = 0;
    asm volatile(
        "fldl %1\n\t"
        "fld %%st(0)\n\t"
        "fchs\n\t"
        "fcompp\n\t"
        "fnstsw %0"
        : "=m"(compare)
        : "m"(infinity));
    asm volatile("fninit");
    return (compare & 0x4000) == 0;  // C3 clear: not equal, a 387
}

// INT 10h AX = 1A00h (read display combination): a BIOS that has the call returns AL = 1Ah
// and the active display's code in BL, 07h for a VGA with a monochrome monitor and 08h
// for one with a colour monitor. An EGA, CGA or MDA BIOS leaves AL as it was.
bool has_vga() {
    registers r;
    r.eax = 0x1A00;
    interrupt<0x10>(r);
    const std::uint8_t display = std::uint8_t(r.ebx);
    return std::uint8_t(r.eax) == 0x1A && (display == 0x07 || display == 0x08);
}

[[noreturn]] void refuse(const char* message, std::uint16_t bytes, std::uint8_t status) {
    write(2, message, bytes);
    exit(status);
}

// "123" for 123, into `out` (room for ten digits); returns the digits written.
std::uint16_t put_decimal(char* out, std::uint32_t value) {
    char digits[10];
    std::uint16_t n = 0;
    do digits[n++] = char('0' + value % 10);
    while ((value /= 10) != 0);
    for (std::uint16_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

// "Not enough memory: BBSINTRO needs 123 KB, DOS gave it 100 KB." on standard error.
[[noreturn]] void refuse_memory(std::uint32_t needed_bytes, std::uint32_t given_bytes) {
    static const char start[] = "Not enough memory: BBSINTRO needs ";
    static const char middle[] = " KB, DOS gave it ";
    static const char end[] = " KB.\r\n";
    char line[sizeof start + sizeof middle + sizeof end + 20];
    std::uint16_t n = 0;
    auto put = [&](const char* text, std::uint16_t bytes) {
        for (std::uint16_t i = 0; i < bytes; ++i) line[n++] = text[i];
    };
    put(start, sizeof start - 1);
    n = std::uint16_t(n + put_decimal(line + n, (needed_bytes + 1023) / 1024));
    put(middle, sizeof middle - 1);
    n = std::uint16_t(n + put_decimal(line + n, given_bytes / 1024));
    put(end, sizeof end - 1);
    write(2, line, n);
    exit(8);
}

}  // namespace

}  // namespace dos

extern "C" int dos_start() {
    if (dos_needs_vga && !dos::has_vga()) {
        static const char message[] = "BBSINTRO needs a VGA display.\r\n";
        dos::refuse(message, sizeof message - 1, 1);
    }
    dos::has_387 = dos::detect_387();
    for (const initialiser* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    const dos::memory_use memory = dos::far_memory_use();
    if (memory.needed_paragraphs > memory.given_paragraphs)
        dos::refuse_memory(memory.needed_paragraphs * 16, memory.given_paragraphs * 16);
    return dos_main();
}
