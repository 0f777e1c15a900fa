add_executable(raster_bench raster_bench.cpp)
target_link_libraries(raster_bench PRIVATE host_raster benchmark::benchmark benchmark::benchmark_main)
