# Content: building a copy of a 200-object template from its parsed tree, against building it in code.
slammed_add_bench(slammed_bench_content
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_content.cpp
  LIBS slammed_content)
