// The shipped race map with 1 to 1 000 cars (the player on autopilot, the rest computer-driven):
// one frame of physics and logic per car, and the race set-up.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/game.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "race_grid.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_path.h"
#include "platform/race/race_tracker.h"
#include "platform/race/racer_statistics.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr const char* kMap = "PistaCidade";

struct Race {
  std::unique_ptr<Game> game;
  Lanes lanes;
};

Race LoadRace(int cars) {
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  Race r{std::make_unique<Game>(std::move(o)), {}};
  World& w = r.game->GetWorld();
  w.Prefs().SetInt("RaceOpponents", cars - 1);
  w.Prefs().SetInt("RaceLaps", 1000);  // nobody finishes while measured
  w.LoadScene(kMap);
  r.lanes = AddGridSlots(*w.ActiveScene(), cars);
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
  // Each extra car keeps its lane, from the node ahead of its slot.
  std::vector<std::pair<Ref<VehicleRig>, AiPath>> paths;
  for (RacerStatistics* r : tracker->Racers()) {
    auto it = race.lanes.find(Key(r->gameObject().Position()));
    if (it != race.lanes.end() && r->Rig()) paths.emplace_back(r->Rig(), LanePath(*tracker, it->second));
  }
  for (int f = 0; f < 60 * 10 && !tracker->Running(); ++f) w.Step(kFrame);
  tracker->SetPlayerAutopilot(true);
  for (auto& [rig, path] : paths)
    if (rig) rig->SetAiPath(path);
  for (int f = 0; f < 60 * 10; ++f) w.Step(kFrame);  // every car up to speed
  for (auto _ : state) w.Step(kFrame);
  // The cars really drive: their speed, how many roll at 10 km/h or more, and how many sit
  // out a respawn.
  auto racers = tracker->Racers();
  double kmh = 0, moving = 0, respawned = 0;
  for (std::size_t i = 0; i < racers.size(); ++i) {
    float v = racers[i]->Rig() ? racers[i]->Rig()->SpeedKmh() : 0;
    kmh += v;
    moving += v > 10 ? 1 : 0;
    respawned += racers[i]->CollisionFree() ? 1 : 0;
  }
  const double n = static_cast<double>(std::max<std::size_t>(1, racers.size()));
  state.counters["kmh"] = kmh / n;
  state.counters["moving"] = moving / n;
  state.counters["respawning"] = respawned / n;
  // Pairs of cars in contact (a dense pack pays the solver for every one).
  if (auto* physics = w.FindService<PhysicsSystem>()) {
    btDispatcher& d = *physics->Dynamics().getDispatcher();
    double touching = 0;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      if (m->getNumContacts() > 0 && physics->RigidbodyOf(*m->getBody0()) && physics->RigidbodyOf(*m->getBody1()))
        ++touching;
    }
    state.counters["car_contacts"] = touching / n;
  }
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
BENCHMARK(BM_RaceSetUp)->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_RaceTearDown)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slammed
