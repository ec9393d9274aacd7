# Engine runtime: one frame of many updating components, and scene-singleton lookups.
slammed_add_bench(slammed_bench_engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp
  LIBS slammed_engine)
