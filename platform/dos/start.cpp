// The start-up: what a C runtime does before main, and no more.
//
// The executable is one near segment (code, data, .bss and the stack, under 64 KiB) loaded
// at offset 0; its header starts us at _start with CS and SS on that segment, and DS and ES
// on the program segment prefix. We point DS and ES at our segment too, zero the high half
// of ESP (the compiler addresses the stack with ESP), clear the direction flag, zero .bss,
// run the static initialisers and leave with main's status by INT 21h AH = 4Ch.
#include <cstdint>

#include "platform/dos/dos.h"

extern "C" {
using initialiser = void (*)();
extern const initialiser __init_array_start[], __init_array_end[];
int dos_start();
}

asm(R"(
    .pushsection .text.start, "ax", @progbits
    .code16
    .globl _start
_start:
    cld
    movw %ds, %bx
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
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

}  // namespace

}  // namespace dos

extern "C" int dos_start() {
    dos::has_387 = dos::detect_387();
    for (const initialiser* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    return dos_main();
}
