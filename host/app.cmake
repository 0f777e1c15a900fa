# The executable: options, the run (headless or in a window), and what it writes.
if(TARGET host_cli AND TARGET host_raster AND TARGET host_gif)
  add_executable(bbs-intro
    main.cpp
    capture.cpp
    run_setup.cpp
    headless.cpp
    windowed.cpp
    page_echo.cpp
  )
  target_compile_definitions(bbs-intro PRIVATE BBS_VERSION="${PROJECT_VERSION}")
  target_link_libraries(bbs-intro PRIVATE intro host_cli host_raster host_gif host_window)
  install(TARGETS bbs-intro RUNTIME DESTINATION bin)
endif()
