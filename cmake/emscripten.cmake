# Toolchain for the web page: Debian's emscripten (packages emscripten and node-acorn).
#
# Optimised links run emscripten's JavaScript optimiser under node, and it needs acorn,
# which Debian installs outside node's own search path: every link step gets NODE_PATH.
set(BBS_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${BBS_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
