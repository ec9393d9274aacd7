# Game logic per car and frame on the shipped race map, the physics step left out.
slammed_add_bench(slammed_bench_logic SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_logic.cpp LIBS slammed_game)
