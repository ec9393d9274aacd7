# Racing kit: a whole 3-lap race of the player on autopilot and 5 computer-driven cars.
slammed_add_bench(slammed_bench_race
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_race.cpp
  LIBS slammed_race)
