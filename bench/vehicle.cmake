# Vehicle kit: one frame of a race field (1 player car and 11 AI cars), with and without engine sound.
slammed_add_bench(slammed_bench_vehicle
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_vehicle.cpp
  LIBS slammed_vehicle)
