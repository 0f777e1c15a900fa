# The floors that bench/window.sh and bench/headless.sh measure beside bbs-intro, on the
# machine they run on (see bench/floor/).
add_executable(floor_start floor/start.cpp)
add_executable(floor_headless floor/headless.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(floor_window floor/window.cpp)
target_link_libraries(floor_window PRIVATE PkgConfig::SDL2)
