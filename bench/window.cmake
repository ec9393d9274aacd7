# The window: frame times (under a display) and the world-to-drawing step.
slammed_add_bench(slammed_window_bench SOURCES bench_window.cpp LIBS slammed_desktop)
