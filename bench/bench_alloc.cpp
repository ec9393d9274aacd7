// Heap allocations per steady-state frame of the menu, the idle workshop and the shipped race,
// counted by replacing the global allocation functions in this binary.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>

#include "app/game.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"

namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return ::operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;

GameOptions Options() {
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  return o;
}

// Steps `w` 10 s to settle, then counts what each further frame allocates.
void CountFrames(benchmark::State& state, World& w) {
  for (int f = 0; f < 600; ++f) w.Step(kFrame);
  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    w.Step(kFrame);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(std::max(1LL, frames));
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

// The shipped race map mid-race, the player on autopilot.
void BM_AllocsRaceFrame(benchmark::State& state) {
  QuietLog quiet;
  Game game(Options());
  World& w = game.GetWorld();
  w.LoadScene("PistaCidade");
  w.Step(kFrame);
  RaceTracker* tracker = RaceTracker::Instance();
  for (int f = 0; f < 60 * 10 && !tracker->Running(); ++f) w.Step(kFrame);
  tracker->SetPlayerAutopilot(true);
  CountFrames(state, w);
}
BENCHMARK(BM_AllocsRaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed
