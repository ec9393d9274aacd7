// Heap allocations per steady-state frame of the menu, the idle workshop and the shipped race,
// counted by the binary's counting allocator; the physics library's own allocations go through it
// too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>

#include <LinearMath/btAlignedAllocator.h>

#include "app/game.h"
#include "counting_allocator.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;

// Bullet allocates through malloc, past operator new; its hooks send it through the counted one.
// Set before any Bullet object exists, so every block it frees came from these.
void* BulletAlloc(std::size_t size) { return ::operator new(size, std::nothrow); }
void BulletFree(void* p) { ::operator delete(p); }
const bool kBulletCounted = [] {
  btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
  return true;
}();

GameOptions Options() {
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  return o;
}

// Steps `w` 10 s to settle, then counts what each further frame allocates.
void CountFrames(benchmark::State& state, World& w) {
  for (int f = 0; f < 600; ++f) w.Step(kFrame);
  const std::uint64_t before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    w.Step(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(std::max(1LL, frames));
}

void BM_AllocsMenuFrame(benchmark::State& state) {
  QuietLog quiet;
  Game game(Options());
  CountFrames(state, game.GetWorld());
}
BENCHMARK(BM_AllocsMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_AllocsWorkshopFrame(benchmark::State& state) {
  QuietLog quiet;
  Game game(Options());
  std::ostringstream out;
  Console console(game.GetWorld(), out, game.Hooks(), GameCommands());
  console.RunLine("tap bntEditar", 1);
  CountFrames(state, game.GetWorld());
}
BENCHMARK(BM_AllocsWorkshopFrame)->Unit(benchmark::kMicrosecond);

// The shipped race map mid-race, the player on autopilot. The race is long enough that nobody
// finishes while measured, so every counted frame is a running race, its laps and respawns
// included (the race's end, once a race, shows the results screen and an ad).
void BM_AllocsRaceFrame(benchmark::State& state) {
  QuietLog quiet;
  Game game(Options());
  World& w = game.GetWorld();
  w.Prefs().SetInt("RaceLaps", 1000);
  w.LoadScene("PistaCidade");
  w.Step(kFrame);
  RaceTracker* tracker = RaceTracker::Instance();
  for (int f = 0; f < 60 * 10 && !tracker->Running(); ++f) w.Step(kFrame);
  tracker->SetPlayerAutopilot(true);
  const int lapsBefore = tracker->Player()->LapsCompleted();
  CountFrames(state, w);
  if (!tracker->Running()) state.SkipWithError("the race ended while measured");
  state.counters["player_laps"] = tracker->Player()->LapsCompleted() - lapsBefore;
}
BENCHMARK(BM_AllocsRaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed
