// Benchmark of one 60 Hz frame of a race field: 1 player car and 11 AI cars on a looped track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
namespace {

// A 16-point oval with slow corners and two brake zones.
AiPath Track() {
  AiPath path;
  for (int i = 0; i < 16; ++i) {
    // Sixteen steps of pi/8 make one full turn: i = 0 gives (0, 0, 150) and i = 4 gives (300, 0,
    // 0). The points where the oval meets its axes, 0, 4, 8 and 12, get the lower speed.
    float a = static_cast<float>(i) * 3.14159265f / 8;
    bool corner = i % 4 == 0;
    path.waypoints.push_back({{300 * std::sin(a), 0, 150 * std::cos(a)}, corner ? 70.0f : 150.0f});
  }
  // The two centres coincide with waypoints 0 and 8.
  path.brakeZones = {{{0, 0, 150}, 20, 60}, {{0, 0, -150}, 20, 60}};
  return path;
}

std::unique_ptr<World> RaceField(bool withSound) {
  RegisterVehicleTypes();
  auto world = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
  world->CreateScene("Race");
  AiPath track = Track();
  for (int i = 0; i < 12; ++i) {
    GameObject& car = world->CreateObject("Car" + std::to_string(i));
    // Rows of three starting at waypoint 0: car 7 gets x = 4 and z = 134. Yaw 90 points them along
    // +x, the way the waypoints run from there.
    car.SetPosition({static_cast<float>(i % 3) * 4, 0, 150 - static_cast<float>(i / 3) * 8});
    car.SetRotation(Quat::Yaw(90));
    VehicleRig& rig = car.AddComponent<VehicleRig>(VehicleRigDef{.aiControlled = i > 0});
    rig.SetAiPath(track);
    // Car 0 is not AI controlled, so it holds these fixed inputs for the whole run.
    if (i == 0) rig.SetInputs({.throttle = 1, .steer = 0.2f});
    if (withSound) {
      GameObject& note = world->ActiveScene()->CreateObject("Ronco", &car);
      note.AddComponent<EngineSynth>().SetMasterVolume(0.405f);
      note.AddComponent<RigEngineSource>();
      note.AddComponent<PedalEngineSource>().SetEnabled(false);
      world->ActiveScene()->CreateObject("Turbo", &note).AddComponent<TurboSound>();
    }
  }
  world->Run(5);  // past the starts, cars spread over the track
  return world;
}

void BM_RaceFieldFrame(benchmark::State& state) {
  auto world = RaceField(state.range(0) != 0);
  // The field is built before the loop, so only the step is timed, and each iteration continues
  // from the state the previous one left.
  for (auto _ : state) world->Step(1.0 / 60);
  state.SetLabel(state.range(0) ? "12 cars + engine sound" : "12 cars");
}
BENCHMARK(BM_RaceFieldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace slammed
