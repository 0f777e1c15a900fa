# The window side of the host: the SDL2 window, its keys and wall-clock pacing; and the
# GIF recorder, which the headless run uses too and which needs no SDL.
add_library(host_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pacer.cpp
)
target_include_directories(host_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_window PUBLIC PkgConfig::SDL2)

add_library(host_gif STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gif_writer.cpp
)
target_include_directories(host_gif PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_gif PUBLIC GIF::GIF)
