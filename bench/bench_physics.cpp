// The shipped race map with 1 to 1 000 cars (the player on autopilot, the rest computer-driven):
// one frame of physics and logic per car, and the race set-up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_path.h"
#include "platform/race/race_tracker.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kMap = "PistaCidade";

// Grid slots for `cars` racers: six abreast, rows spread evenly round the racing line.
void AddGridSlots(Scene& scene, int cars) {
  GameObject* grid = scene.Find("Pista/Grid");
  GameObject* line = scene.Find("Pista/Caminho");
  if (!grid || !line) return;
  std::vector<Vec3> nodes;
  for (auto& n : line->Children()) nodes.push_back(n->Position());
  std::vector<float> at{0};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    at.push_back(at.back() + Vec3::Distance(nodes[i], nodes[(i + 1) % nodes.size()]));
  const float length = at.back();
  const int lanes = 6, existing = grid->ChildCount();
  const int rows = (cars - existing + lanes - 1) / lanes;
  for (int k = 0; k < cars - existing; ++k) {
    // From past the finish line to short of the shipped grid behind it.
    float s = 20 + (length - 70) * static_cast<float>(k / lanes) / static_cast<float>(std::max(1, rows));
    std::size_t i = 0;
    while (i + 1 < at.size() && at[i + 1] < s) ++i;
    Vec3 a = nodes[i], b = nodes[(i + 1) % nodes.size()];
    Vec3 dir = (b - a).Normalized();
    Vec3 side{dir.z, 0, -dir.x};
    Vec3 p = a + dir * (s - at[i]) + side * (-8.75f + 3.5f * static_cast<float>(k % lanes));
    GameObject& slot = scene.CreateObject("LargadaExtra" + std::to_string(k), grid);
    slot.SetPosition(p);
    slot.SetRotation(Quat::Yaw(std::atan2(dir.x, dir.z) * kRadToDeg));
    slot.AddComponent<RaceGridSlot>();
  }
}

struct Race {
  std::unique_ptr<Game> game;
  RaceTracker* tracker = nullptr;
};

Race LoadRace(int cars) {
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  Race r{std::make_unique<Game>(std::move(o))};
  World& w = r.game->GetWorld();
  w.Prefs().SetInt("RaceOpponents", cars - 1);
  w.LoadScene(kMap);
  AddGridSlots(*w.ActiveScene(), cars);
  return r;
}

// Physics and logic of one frame of a running race, per car.
void BM_RaceFramePerCar(benchmark::State& state) {
  QuietLog quiet;
  const int cars = static_cast<int>(state.range(0));
  Race race = LoadRace(cars);
  World& w = race.game->GetWorld();
  w.Step(kFrame);
  RaceTracker* tracker = RaceTracker::Instance();
  for (int f = 0; f < 60 * 10 && !tracker->Running(); ++f) w.Step(kFrame);
  tracker->SetPlayerAutopilot(true);
  for (int f = 0; f < 60 * 3; ++f) w.Step(kFrame);  // every car rolling
  for (auto _ : state) w.Step(kFrame);
  state.counters["cars"] = static_cast<double>(tracker->Racers().size());
  state.counters["per_car"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(cars),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceFramePerCar)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// From the map's load to its first frame: the racers created on their slots, held on the grid.
void BM_RaceSetUp(benchmark::State& state) {
  QuietLog quiet;
  const int cars = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      GameOptions o;
      o.store = std::make_unique<MemoryPrefStore>();
      Game game(std::move(o));
      World& w = game.GetWorld();
      w.Prefs().SetInt("RaceOpponents", cars - 1);
      state.ResumeTiming();
      w.LoadScene(kMap);
      AddGridSlots(*w.ActiveScene(), cars);
      w.Step(kFrame);
      state.PauseTiming();
      if (static_cast<int>(RaceTracker::Instance()->Racers().size()) != cars) state.SkipWithError("racers missing");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RaceSetUp)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A set-up race of `n` cars torn down with its world.
void BM_RaceTearDown(benchmark::State& state) {
  QuietLog quiet;
  const int cars = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Race race = LoadRace(cars);
    race.game->GetWorld().Step(kFrame);
    state.ResumeTiming();
    race.game.reset();
  }
}
BENCHMARK(BM_RaceTearDown)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slammed
