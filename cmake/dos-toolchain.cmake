# The DOS build: Debian's own g++ making 16-bit real-mode code for a 386 (-m16), with no
# C library, no start files and the program's doubles in software (-msoft-float), linked by
# platform/dos/dos.ld into one near segment. tools/mz_exe (a host tool) writes the MZ header.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(bbs_dos_flags "-m16 -march=i386 -msoft-float -ffreestanding -fno-exceptions -fno-rtti \
-fno-threadsafe-statics -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables \
-fno-unwind-tables -nostdinc -nostdinc++")
set(CMAKE_CXX_FLAGS_INIT "${bbs_dos_flags}")
set(CMAKE_C_FLAGS_INIT "-m16 -march=i386 -msoft-float -ffreestanding -fno-pic -nostdinc")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none \
-Wl,-z,noseparate-code -Wl,-z,norelro -Wl,--nmagic -Wl,--no-warn-rwx-segments")
