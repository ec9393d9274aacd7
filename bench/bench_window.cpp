// Window benchmarks: frame time of the workshop and of a six-car race at 1280 x 720 (also per
// quality level) against an empty window in the same run (run under a display, e.g. xvfb-run -a), and the CPU cost of the
// world-to-drawing step (no display needed).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <iostream>
#include <sstream>

#include "app/game.h"
#include "desktop/window.h"
#include "frontend/scene_check.h"
#include "frontend/scene_draw.h"
#include "persistence/stored_keys.h"
#include "platform/render/post_process.h"
#include "platform/prefs/memory_pref_store.h"

namespace {

using namespace slammed;

// The first race map with two more opponents, so six cars are on screen, after the start.
void SixCarRace(World& world) {
  world.LoadScene("PistaCidade");
  world.Run(1);
  for (const char* name : {"Oponentes/Tatu", "Oponentes/Corisco"}) {
    GameObject& car = world.Instantiate(name);
    car.SetPosition({-42.0f + 4 * static_cast<float>(world.FindObjectsOfType<GameObject>().size() % 2), 0, 0});
    car.SetRotation(Quat::Yaw(90));
  }
  world.Run(6);
}

void BM_DrawingStep_SixCarRace(benchmark::State& state) {
  frontend::MeshLibrary meshes;
  meshes.LoadDirectory(SLAMMED_CONTENT_DIR);
  GameOptions o;
  o.store = std::make_unique<MemoryPrefStore>();
  Game game(std::move(o));
  SixCarRace(game.GetWorld());
  frontend::SceneCache cache(meshes);
  frontend::CameraState camera;
  frontend::Drawing drawing;
  frontend::UpdateCamera(game.GetWorld(), {}, {}, 1.0 / 60, camera);
  frontend::BuildDrawing(game.GetWorld(), camera, cache, drawing);  // builds meshes and the track once
  for (auto _ : state) {
    frontend::BuildDrawing(game.GetWorld(), camera, cache, drawing);
    benchmark::DoNotOptimize(drawing.items.data());
  }
  state.counters["draw_items"] = static_cast<double>(drawing.items.size());
  state.counters["track_triangles"] = drawing.track ? drawing.track->mesh.TriangleCount() : 0;
  long long cars = 0, vertices = 0;
  std::set<const frontend::Mesh*> seen;
  for (const auto& item : drawing.items) {
    cars += item.sub.count / 3;
    if (seen.insert(item.mesh).second) vertices += static_cast<long long>(item.mesh->vertices.size());
  }
  state.counters["car_triangles"] = static_cast<double>(cars);
  state.counters["car_vertices"] = static_cast<double>(vertices);
  state.counters["track_vertices"] = drawing.track ? static_cast<double>(drawing.track->mesh.vertices.size()) : 0;
  state.counters["point_lights"] = static_cast<double>(drawing.lights.size());
}
BENCHMARK(BM_DrawingStep_SixCarRace)->Unit(benchmark::kMicrosecond);

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames drawn in a loop; besides the wall time, the CPU time of every thread of the process per
// frame (the GL driver's rasterizer threads included), which a loaded machine does not inflate.
template <typename Frame>
void FrameLoop(benchmark::State& state, Frame&& frame) {
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) frame();
  state.counters["all_threads_cpu_ms"] =
      benchmark::Counter((ProcessCpuSeconds() - cpu0) * 1e3 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

std::unique_ptr<desktop::DesktopGame> OpenWindow() {
  desktop::WindowOptions o;
  o.game.store = std::make_unique<MemoryPrefStore>();
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  return std::make_unique<desktop::DesktopGame>(std::move(o));
}

void BM_Frame_EmptyWindow(benchmark::State& state) {
  auto game = OpenWindow();
  FrameLoop(state, [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    game->Swap();
  });
}
BENCHMARK(BM_Frame_EmptyWindow)->Unit(benchmark::kMillisecond);

void BM_Frame_Workshop(benchmark::State& state) {
  auto game = OpenWindow();
  Console console(game->GetWorld(), std::cout, game->GetGame().Hooks(), GameCommands());
  console.RunLine("tap bntEditar", 1);
  game->SetSnapCameras(true);
  FrameLoop(state, [&] {
    game->GetWorld().Step(1.0 / 60);
    game->DrawFrame(1.0 / 60);
    glFinish();
    game->Swap();
  });
}
BENCHMARK(BM_Frame_Workshop)->Unit(benchmark::kMillisecond);

void BM_Frame_SixCarRace(benchmark::State& state) {
  auto game = OpenWindow();
  SixCarRace(game->GetWorld());
  FrameLoop(state, [&] {
    game->GetWorld().Step(1.0 / 60);
    game->DrawFrame(1.0 / 60);
    glFinish();
    game->Swap();
  });
}
BENCHMARK(BM_Frame_SixCarRace)->Unit(benchmark::kMillisecond);

// The default race frame with multisampling forced on where GL draws on the CPU, which the game
// leaves off there: what ultra would cost on this machine with it.
void BM_Frame_SixCarRace_SoftwareMultisampling(benchmark::State& state) {
  setenv("SLAMMED_SOFTWARE_MSAA", "1", 1);
  BM_Frame_SixCarRace(state);
  unsetenv("SLAMMED_SOFTWARE_MSAA");
}
BENCHMARK(BM_Frame_SixCarRace_SoftwareMultisampling)->Unit(benchmark::kMillisecond);

// The same race frame at each quality level (0 low to 3 ultra: samples, shadows, flares,
// reflections, render scale); the last argument adds the rear-view mirror and the motion blur.
void BM_Frame_RaceQuality(benchmark::State& state) {
  auto game = OpenWindow();
  World& world = game->GetWorld();
  SixCarRace(world);
  world.Display().qualityLevel = static_cast<int>(state.range(0));
  const bool effects = state.range(1) != 0;
  world.Prefs().SetInt(stored_keys::kRealisticMirrors, effects ? 1 : 0);
  if (auto* volume = world.FindObjectOfType<PostProcessVolume>()) volume->AddMotionBlur().enabled = effects;
  // The blur shows at speed: the player's car follows the racing line.
  if (effects) game->GetGame().Hooks().autopilot(true);
  FrameLoop(state, [&] {
    world.Step(1.0 / 60);
    game->DrawFrame(1.0 / 60);
    glFinish();
    game->Swap();
  });
}
BENCHMARK(BM_Frame_RaceQuality)->ArgsProduct({{0, 1, 2, 3}, {0}})->Args({3, 1})->ArgNames({"quality", "mirror_blur"})->Unit(benchmark::kMillisecond);

}  // namespace
