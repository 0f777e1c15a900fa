add_executable(machine_bench machine_bench.cpp)
target_link_libraries(machine_bench PRIVATE gfx intro emulated_pc benchmark::benchmark benchmark::benchmark_main)
