# Process start to the menu: the console binary launched as a process, against /bin/true.
slammed_add_bench(slammed_bench_start SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_process_start.cpp LIBS slammed_prefs)
add_dependencies(slammed_bench_start slammed)
target_compile_definitions(slammed_bench_start PRIVATE SLAMMED_CONSOLE_BINARY="$<TARGET_FILE:slammed>")
