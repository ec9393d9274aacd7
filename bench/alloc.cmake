# Heap allocations per steady-state frame (the counting allocator in this binary only).
slammed_add_bench(slammed_bench_alloc SOURCES bench_alloc.cpp counting_allocator.cpp LIBS slammed_game)
