# The scene's art: assets/*.png packed into asset_block at build time.
#
# The packer runs on the build machine. A native build makes it (into tools/ of the build
# folder); a cross build (the web page, DOS) cannot, and runs a native build's instead:
# BBS_HOST_TOOLS_DIR names that folder, e.g. build/tools after `cmake --build --preset default`.
if(BBS_HOST_TOOLS_DIR)
  set(asset_pack_needs ${BBS_HOST_TOOLS_DIR}/asset_pack)
  if(NOT EXISTS ${asset_pack_needs})
    message(FATAL_ERROR "BBS_HOST_TOOLS_DIR has no ${asset_pack_needs}: build the native "
                        "tools first (cmake --preset default && cmake --build --preset default)")
  endif()
  add_executable(asset_pack IMPORTED)
  set_target_properties(asset_pack PROPERTIES IMPORTED_LOCATION ${asset_pack_needs})
else()
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "a cross build needs BBS_HOST_TOOLS_DIR, the tools/ folder of a native build")
  endif()
  find_package(PNG REQUIRED)
  add_executable(asset_pack ${PROJECT_SOURCE_DIR}/tools/asset_pack.cpp)
  target_link_libraries(asset_pack PRIVATE PNG::PNG pc_seam)
  set_target_properties(asset_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(asset_pack_needs asset_pack)
endif()

set(asset_pngs
  ${PROJECT_SOURCE_DIR}/assets/ball.png
  ${PROJECT_SOURCE_DIR}/assets/ball_reflection.png
  ${PROJECT_SOURCE_DIR}/assets/logo.png
  ${PROJECT_SOURCE_DIR}/assets/logo_reflection.png
)
set(asset_block_source ${CMAKE_CURRENT_BINARY_DIR}/asset_block.cpp)
add_custom_command(
  OUTPUT ${asset_block_source}
  COMMAND asset_pack ${asset_pngs} ${asset_block_source}
  DEPENDS ${asset_pack_needs} ${asset_pngs}
  COMMENT "Packing the scene's art into asset_block"
  VERBATIM)

add_library(intro_assets STATIC ${asset_block_source})
target_link_libraries(intro_assets PUBLIC pc_seam)

include(${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake)
bbs_freestanding_check(intro_assets_freestanding ${asset_block_source})
