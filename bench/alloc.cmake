# Heap allocations per steady-state frame (a counting global allocator in this binary only).
slammed_add_bench(slammed_bench_alloc SOURCES bench_alloc.cpp LIBS slammed_game)
