// The workshop's extras on the shipped menu: the undo history's look each frame, build codes, fitment.
#include <benchmark/benchmark.h>

#include <sstream>

#include "app/game.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/prefs/memory_pref_store.h"
#include "workshop/build_code.h"
#include "workshop/fitment.h"
#include "workshop/undo_history.h"

namespace slammed {
namespace {

// The menu with the workshop open on car 0, tuned a little.
struct OpenWorkshop {
  OpenWorkshop() : game(Options()), console(game.GetWorld(), out, game.Hooks(), GameCommands()) {
    for (const char* line : {"tap bntEditar", "tap Suspensao", "slide SetFrontSuspension 0.2", "tap Pintura",
                             "pick ColorPickerCarro 0 0 1 1"})
      console.RunLine(line, 1);
  }
  static GameOptions Options() {
    GameOptions o;
    o.store = std::make_unique<MemoryPrefStore>();
    return o;
  }
  WorkshopContext Context() { return *CurrentWorkshop(game.GetWorld()); }
  Game game;
  std::ostringstream out;
  Console console;
};

// What the history adds to every workshop frame: reading the 24 stored values and comparing.
void BM_HistoryLookPerFrame(benchmark::State& state) {
  QuietLog quiet;
  OpenWorkshop w;
  WorkshopHistory& h = WorkshopHistory::Of(w.game.GetWorld());
  for (auto _ : state) h.Observe(false);
}
BENCHMARK(BM_HistoryLookPerFrame)->Unit(benchmark::kMicrosecond);

// A whole workshop frame, the history's look included.
void BM_WorkshopFrame(benchmark::State& state) {
  QuietLog quiet;
  OpenWorkshop w;
  for (auto _ : state) w.game.GetWorld().Step(1.0 / 60);
}
BENCHMARK(BM_WorkshopFrame)->Unit(benchmark::kMicrosecond);

void BM_ShareAndReadBuildCode(benchmark::State& state) {
  QuietLog quiet;
  OpenWorkshop w;
  WorkshopContext c = w.Context();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeBuildCode(EncodeBuildCode(CurrentBuild(c))));
}
BENCHMARK(BM_ShareAndReadBuildCode)->Unit(benchmark::kMicrosecond);

void BM_Fitment(benchmark::State& state) {
  QuietLog quiet;
  OpenWorkshop w;
  WorkshopContext c = w.Context();
  for (auto _ : state) benchmark::DoNotOptimize(CurrentFitment(c));
}
BENCHMARK(BM_Fitment)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed
