# Frames to pixels, the console font, and PNG screenshots.
add_library(host_raster STATIC
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/atomic_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp
)
target_include_directories(host_raster PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(host_raster PUBLIC PNG::PNG ZLIB::ZLIB)
