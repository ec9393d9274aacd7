# Preference store: reads and per-frame writes of the memory store, the SQLite store and plain SQLite.
slammed_add_bench(slammed_bench_prefs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_prefs.cpp ${CMAKE_CURRENT_LIST_DIR}/counting_allocator.cpp
  LIBS slammed_prefs slammed_persistence SQLite::SQLite3)
