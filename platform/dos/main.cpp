// BBSINTRO.EXE: the intro, as the start-up's program.
#include "intro/intro.h"
#include "platform/dos/dos.h"

extern "C" int dos_main() { return intro::main(); }
extern "C" const bool dos_needs_vga = true;
