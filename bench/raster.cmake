add_executable(raster_bench raster_bench.cpp)
target_link_libraries(raster_bench PRIVATE monitor host_run host_capture intro intro_page emulated_pc benchmark::benchmark benchmark::benchmark_main)
