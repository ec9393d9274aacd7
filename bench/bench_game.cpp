// The whole game: start-up to the menu on screen, and a whole race on autopilot.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"

namespace slammed {
namespace {

GameOptions Options(bool onDisk, const std::filesystem::path& file) {
  GameOptions o;
  if (onDisk) o.prefs = file;
  else o.store = std::make_unique<MemoryPrefStore>();
  return o;
}

// Registering types, reading every content file, opening the store and running the menu's first
// frame: what a player waits for between launching the game and seeing the menu.
void BM_StartToMenu(benchmark::State& state) {
  QuietLog quiet;
  const bool onDisk = state.range(0) == 1;
  const auto file = std::filesystem::temp_directory_path() / "slammed-bench-start.sqlite3";
  for (auto _ : state) {
    std::filesystem::remove(file);
    Game game(Options(onDisk, file));
    benchmark::DoNotOptimize(&game);
  }
  std::filesystem::remove(file);
  state.SetLabel(onDisk ? "SQLite store" : "memory store");
}
BENCHMARK(BM_StartToMenu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first race map from its load to the race-completed state, the player on autopilot.
void BM_WholeRaceOnAutopilot(benchmark::State& state) {
  QuietLog quiet;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      Game game(Options(false, {}));
      World& w = game.GetWorld();
      state.ResumeTiming();
      w.LoadScene("PistaCidade");
      w.Step(1.0 / 60);
      RaceTracker* race = RaceTracker::Instance();
      if (!race) {
        state.SkipWithError("no race on PistaCidade");
        break;
      }
      race->SetPlayerAutopilot(true);
      long n = 0;
      while (race->Phase() != RacePhase::Completed && n < 60L * 600) {
        w.Step(1.0 / 60);
        ++n;
      }
      frames += n;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeRaceOnAutopilot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace slammed
