// Game logic per car and frame on the shipped race map, the physics step timed apart and left out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "app/game.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/race/racer_statistics.h"
#include "quiet_log.h"
#include "race_grid.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;
using Clock = std::chrono::steady_clock;

// Ticks the world's physics in its place and keeps the time it took.
class TimedPhysics : public FrameService {
 public:
  explicit TimedPhysics(PhysicsSystem& physics) : physics_(physics) {}
  void Tick(double dt) override {
    const auto start = Clock::now();
    physics_.Tick(dt);
    spent += Clock::now() - start;
  }
  Clock::duration spent{};

 private:
  PhysicsSystem& physics_;
};

// A running race of `cars` (the player on autopilot): each frame's time less its physics step.
void BM_RaceLogicPerCar(benchmark::State& state) {
  QuietLog quiet;
  const int cars = static_cast<int>(state.range(0));
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  Game game(std::move(o));
  World& w = game.GetWorld();
  w.Prefs().SetInt("RaceOpponents", cars - 1);
  w.Prefs().SetInt("RaceLaps", 1000);  // nobody finishes while measured
  w.LoadScene("PistaCidade");
  const Lanes lanes = AddGridSlots(*w.ActiveScene(), cars);
  w.Step(kFrame);
  RaceTracker* tracker = RaceTracker::Instance();
  // Each extra car keeps its lane, from the node ahead of its slot.
  std::vector<std::pair<Ref<VehicleRig>, AiPath>> paths;
  for (RacerStatistics* r : tracker->Racers()) {
    auto it = lanes.find(Key(r->gameObject().Position()));
    if (it != lanes.end() && r->Rig()) paths.emplace_back(r->Rig(), LanePath(*tracker, it->second));
  }
  for (int f = 0; f < 60 * 10 && !tracker->Running(); ++f) w.Step(kFrame);
  tracker->SetPlayerAutopilot(true);
  for (auto& [rig, path] : paths)
    if (rig) rig->SetAiPath(path);
  for (int f = 0; f < 60 * 10; ++f) w.Step(kFrame);  // every car up to speed
  PhysicsSystem& physics = w.Service<PhysicsSystem>();
  TimedPhysics timed(physics);
  w.RemoveFrameService(&physics);
  w.AddFrameService(&timed);
  double logic = 0;
  std::vector<double> frames;
  frames.reserve(1 << 16);
  for (auto _ : state) {
    const auto physicsBefore = timed.spent;
    const auto start = Clock::now();
    w.Step(kFrame);
    const auto frame = Clock::now() - start;
    const double seconds = std::chrono::duration<double>(frame - (timed.spent - physicsBefore)).count();
    state.SetIterationTime(seconds);
    logic += seconds;
    if (frames.size() < frames.capacity()) frames.push_back(seconds);
  }
  w.RemoveFrameService(&timed);
  w.AddFrameService(&physics);
  if (static_cast<int>(tracker->Racers().size()) != cars) state.SkipWithError("racers missing");
  state.counters["us_per_car"] = logic * 1e6 / static_cast<double>(state.iterations()) / cars;
  // The median frame, which the other work on a shared machine disturbs less than the mean.
  if (!frames.empty()) {
    auto mid = frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2);
    std::nth_element(frames.begin(), mid, frames.end());
    state.counters["median_us_per_car"] = *mid * 1e6 / cars;
  }
}
BENCHMARK(BM_RaceLogicPerCar)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed
