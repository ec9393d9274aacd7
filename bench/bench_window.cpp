// Window benchmarks: frame time of the workshop and of a six-car race at 1280 x 720 against an
// empty window in the same run (run under a display, e.g. xvfb-run -a), and the CPU cost of the
// world-to-drawing step (no display needed).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <iostream>
#include <sstream>

#include "app/game.h"
#include "desktop/window.h"
#include "frontend/scene_check.h"
#include "frontend/scene_draw.h"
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
  long long cars = 0;
  for (const auto& item : drawing.items) cars += item.sub.count / 3;
  state.counters["car_triangles"] = static_cast<double>(cars);
}
BENCHMARK(BM_DrawingStep_SixCarRace)->Unit(benchmark::kMicrosecond);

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
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    game->Swap();
  }
}
BENCHMARK(BM_Frame_EmptyWindow)->Unit(benchmark::kMillisecond);

void BM_Frame_Workshop(benchmark::State& state) {
  auto game = OpenWindow();
  Console console(game->GetWorld(), std::cout, game->GetGame().Hooks(), GameCommands());
  console.RunLine("tap bntEditar", 1);
  game->SetSnapCameras(true);
  for (auto _ : state) {
    game->GetWorld().Step(1.0 / 60);
    game->DrawFrame(1.0 / 60);
    glFinish();
    game->Swap();
  }
}
BENCHMARK(BM_Frame_Workshop)->Unit(benchmark::kMillisecond);

void BM_Frame_SixCarRace(benchmark::State& state) {
  auto game = OpenWindow();
  SixCarRace(game->GetWorld());
  for (auto _ : state) {
    game->GetWorld().Step(1.0 / 60);
    game->DrawFrame(1.0 / 60);
    glFinish();
    game->Swap();
  }
}
BENCHMARK(BM_Frame_SixCarRace)->Unit(benchmark::kMillisecond);

}  // namespace
