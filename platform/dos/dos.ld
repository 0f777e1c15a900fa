/* BBSINTRO.EXE's one near segment: code from offset 0 (the header starts us at _start),
   then constants, initialisers and data, then .bss and the stack, all under 64 KiB.
   tools/mz_exe turns the loadable part into the executable's image and asks DOS for the
   rest. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 8192;

SECTIONS
{
  . = 0;
  .text : {
    *(.text.start)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16) {
    . += STACK_BYTES;
    __stack_top = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.ctors) *(.dtors) }
}

ASSERT(__stack_top <= 0xFFF0, "the program does not fit in one 64 KiB segment")
ASSERT(SIZEOF(.init_array) % 4 == 0, "odd .init_array")
