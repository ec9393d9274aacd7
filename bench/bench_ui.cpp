// The window's widgets: drawing every visible control of a screen, and finding the one under the pointer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <imgui.h>

#include "app/game.h"
#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "platform/core/log.h"
#include "quiet_log.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/ui_input.h"

namespace slammed::frontend {
namespace {

// The game on a screen of the menu scene, reached by tapping `path` (nothing for the main menu).
std::unique_ptr<Game> GameOn(const std::string& path) {
  GameOptions options;
  options.store = std::make_unique<MemoryPrefStore>();
  auto game = std::make_unique<Game>(std::move(options));
  if (!path.empty()) Tap(game->GetWorld(), path);
  game->GetWorld().Run(0.5);
  return game;
}

const char* const kScreens[] = {"", "Canvas/MenuPrincipal/bntEditar", "Canvas/MenuPrincipal/Opcoes"};

// One frame's widgets at 1280 x 720 onto ImGui's background list (NewFrame and Render included).
void BM_DrawUi(benchmark::State& state) {
  QuietLog quiet;
  auto game = GameOn(kScreens[state.range(0)]);
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {1280, 720};
  io.DeltaTime = 1.0f / 60.0f;
  LoadUiFonts(io);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  int vertices = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    DrawUi(game->GetWorld(), *ImGui::GetBackgroundDrawList(), 1280, 720);
    vertices = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
    ImGui::Render();
  }
  state.counters["vertices"] = vertices;
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_DrawUi)->Arg(0)->Arg(1)->Arg(2)->ArgName("screen")->Unit(benchmark::kMicrosecond);

// The control under a point of the workshop screen.
void BM_HitTest(benchmark::State& state) {
  QuietLog quiet;
  auto game = GameOn(kScreens[1]);
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HitTest(game->GetWorld(), {x, 360}));
    x = x > 1280 ? 0 : x + 37;
  }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace slammed::frontend
