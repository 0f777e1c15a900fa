# The text page.
include(${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake)

add_library(intro_page STATIC page.cpp)
target_link_libraries(intro_page PUBLIC pc_seam)

bbs_freestanding_check(intro_page_freestanding page.cpp)
