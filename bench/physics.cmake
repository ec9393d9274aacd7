# Physics and logic per car on the shipped race map, 1 to 1 000 cars; and the race set-up.
slammed_add_bench(slammed_bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp LIBS slammed_game)
