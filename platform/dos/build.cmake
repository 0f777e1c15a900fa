# The DOS build (preset dos, cmake/dos-toolchain.cmake): the program's own folders, the DOS
# runtime behind the seam, BBSINTRO.EXE and its tests; nothing of the host.
include_directories(SYSTEM BEFORE ${PROJECT_SOURCE_DIR}/platform/libc/include)

add_subdirectory(platform)
add_subdirectory(gfx)
add_subdirectory(palette)
add_subdirectory(intro)

enable_testing()
add_subdirectory(tests/dos)
