# The scene's art: assets/*.png packed into asset_block at build time by asset_pack, a tool
# of the build machine's (tools/CMakeLists.txt).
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
  DEPENDS asset_pack ${asset_pngs}
  COMMENT "Packing the scene's art into asset_block"
  VERBATIM)

add_library(intro_assets STATIC ${asset_block_source})
target_link_libraries(intro_assets PUBLIC pc_seam)

include(${PROJECT_SOURCE_DIR}/cmake/freestanding_check.cmake)
bbs_freestanding_check(intro_assets_freestanding ${asset_block_source})
