// Benchmark of a whole 3-lap race (player on autopilot + 5 AI cars) from map load to the last finisher.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/race/types.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
namespace {

// Each iteration builds a fresh world, registers four car templates and a track made in code, then
// steps the simulation by a fixed 1/60 s until the race phase is completed. The paths given to
// AddCar have to agree with the names BuildTrack puts in RaceSettings, since these strings are the
// only link between them. Building the world happens inside the timed loop, so the result covers
// set-up as well as the race.
void AddCar(World& w, const std::string& path, VehicleRigDef def) {
  // The factory keeps its own copy of def because it outlives this call.
  w.Resources().Register(path, std::make_shared<LambdaObjectTemplate>([def](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& car = s.CreateObject("Car", parent);
    car.SetLayer("Carro");
    car.AddComponent<Rigidbody>();
    car.AddComponent<BoxCollider>().SetSize({2, 1.5f, 4});
    car.AddComponent<VehicleRig>(def);
    return car;
  }));
}

void BuildTrack(Scene& s) {
  GameObject& ground = s.CreateObject("Ground");
  // The box is 1 high and centred at -0.5, so its top is at y = 0, the height of the nodes.
  ground.SetPosition({0, -0.5f, 80});
  ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
  // A 160 m square, eight nodes, brake zones at the corners, two checkpoints, six grid slots.
  const std::vector<Vec3> nodes{{40, 0, 0},  {80, 0, 0},    {80, 0, 80},   {80, 0, 160},
                                {0, 0, 160}, {-80, 0, 160}, {-80, 0, 80}, {-80, 0, 0}};
  GameObject& path = s.CreateObject("Path");
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    GameObject& n = s.CreateObject("Node" + std::to_string(i), &path);
    n.SetPosition(nodes[i]);
    // The modulo makes the last node aim at node 0, closing the loop. Node 0 to node 1 is (40, 0,
    // 0), which gives yaw 90; node 1 to node 2 is (0, 0, 80), which gives 0.
    Vec3 to = nodes[(i + 1) % nodes.size()] - nodes[i];
    n.SetRotation(Quat::Yaw(std::atan2(to.x, to.z) * 57.29578f));
    // Odd nodes are the square's four corners; even ones lie along its sides.
    bool corner = i % 2 == 1;
    n.AddComponent<RacePathNode>().targetSpeed = corner ? 45 : 110;
    if (corner) {
      auto& zone = n.AddComponent<VehicleBrakeZone>();
      zone.targetSpeed = 40;
      zone.radius = 12;
    }
  }
  GameObject& finish = s.CreateObject("Finish");
  finish.SetTag("FinishLine");
  auto& line = finish.AddComponent<BoxCollider>();
  line.SetIsTrigger(true);
  // Thin along x and wide along z, because the cars leave the grid heading along +x.
  line.SetSize({2, 4, 30});
  for (auto [at, type] : {std::pair{nodes[2], CheckpointType::TimeCheckpoint}, std::pair{nodes[4], CheckpointType::SpeedTrap}}) {
    GameObject& c = s.CreateObject("Checkpoint");
    c.SetPosition(at);
    auto& box = c.AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({30, 4, 30});
    auto& cp = c.AddComponent<RaceCheckpoint>();
    cp.checkpointType = type;
    cp.timeToAdd = 5;
  }
  GameObject& grid = s.CreateObject("Grid");
  for (int i = 0; i < 6; ++i) {
    GameObject& slot = s.CreateObject("Slot" + std::to_string(i), &grid);
    // Rows of two, 8 m apart: slot 3 gets x = -16 and z = -3.
    slot.SetPosition({-8.0f - 8.0f * static_cast<float>(i / 2), 0, i % 2 ? -3.0f : 3.0f});
    slot.SetRotation(Quat::Yaw(90));
    slot.AddComponent<RaceGridSlot>();
  }
  s.CreateObject("Race").AddComponent<RaceTracker>(RaceSettings{
      .laps = 3,
      .opponentCount = 5,
      .opponentTemplates = {"Opponents/A", "Opponents/B", "Opponents/C"},
      .playerCarName = "Coupe",
  });
}

void BM_WholeRace(benchmark::State& state) {
  RegisterPhysicsTypes();
  RegisterVehicleTypes();
  RegisterRaceTypes();
  long long frames = 0;
  for (auto _ : state) {
    World world(std::make_unique<MemoryPrefStore>());
    PhysicsSystem physics(world);
    AddCar(world, "PlayerVehicles/Coupe", {});
    AddCar(world, "Opponents/A", {.maxTorque = 380});
    AddCar(world, "Opponents/B", {.maxTorque = 300});
    AddCar(world, "Opponents/C", {.maxTorque = 260});
    world.Scenes().Register("Track", std::make_shared<LambdaSceneTemplate>(BuildTrack));
    world.LoadScene("Track");
    world.Step(1.0 / 60);
    RaceTracker& race = *world.FindObjectOfType<RaceTracker>();
    race.SetPlayerAutopilot(true);
    race.StartCountdown();
    long long f = 0;
    // The cap is 36000 frames, ten simulated minutes, so a race that never completes ends in an
    // error instead of a hang.
    while (race.Phase() != RacePhase::Completed && f < 60 * 60 * 10) {
      world.Step(1.0 / 60);
      ++f;
    }
    if (race.Phase() != RacePhase::Completed) state.SkipWithError("the race did not end");
    // Overwritten by each iteration, so the counter reports the last race, without the step taken
    // before the countdown.
    frames = f;
    benchmark::DoNotOptimize(race.Player()->FinishTime());
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.SetLabel("3 laps, player on autopilot + 5 AI");
}
BENCHMARK(BM_WholeRace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slammed
