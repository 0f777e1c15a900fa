# The executable: options, the run (headless or in a window), and what it writes. The
# window lives in a module of its own (bbs-intro-window.so) that the executable loads only
# when it opens a window; the module takes the machine, the intro, the raster and the
# capture from the executable, which exports them.
if(TARGET host_cli AND TARGET host_raster AND TARGET host_gif AND TARGET host_window)
  add_executable(bbs-intro
    main.cpp
    capture.cpp
    run_setup.cpp
    headless.cpp
    page_echo.cpp
    window_loader.cpp
  )
  target_compile_definitions(bbs-intro PRIVATE BBS_VERSION="${PROJECT_VERSION}")
  target_link_libraries(bbs-intro PRIVATE intro emulated_pc host_cli host_raster host_gif ${CMAKE_DL_LIBS})
  set_target_properties(bbs-intro PROPERTIES ENABLE_EXPORTS ON)

  set_target_properties(host_window PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(bbs-intro-window MODULE windowed.cpp window_module.cpp)
  target_link_libraries(bbs-intro-window PRIVATE host_window)
  set_target_properties(bbs-intro-window PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_dependencies(bbs-intro bbs-intro-window)

  install(TARGETS bbs-intro RUNTIME DESTINATION bin)
  install(TARGETS bbs-intro-window LIBRARY DESTINATION lib/bbs-intro)
endif()
