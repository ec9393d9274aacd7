// Every widget of every shipped scene, all of its panels shown, draws headless; every control the
// pointer can reach takes its input at its own path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "frontend/imgui_frame.h"
#include "frontend/raster.h"
#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "platform/engine/scene.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/ui_input.h"

namespace slammed::frontend {
namespace {

void ShowAll(GameObject& o) {
  o.SetActive(true);
  for (auto& c : o.Children()) ShowAll(*c);
}

TEST(ShippedScenesUi, EveryWidgetOfEveryScene) {
  GameOptions options;
  options.store = std::make_unique<MemoryPrefStore>();
  Game game(std::move(options));
  World& world = game.GetWorld();
  auto scenes = game.Content().SceneNames();
  ASSERT_FALSE(scenes.empty());
  for (const std::string& name : scenes) {
    SCOPED_TRACE(name);
    world.LoadScene(name);
    world.Run(0.1);
    std::size_t shownBefore = VisibleUiNodes(world).size();
    ASSERT_GT(shownBefore, 0u);
    HeadlessImGui imgui(640, 360);
    DrawUi(world, imgui.List(), 640, 360);
    int firstScreen = imgui.List().VtxBuffer.Size;
    EXPECT_GT(firstScreen, 0);
    // Then with every panel shown at once.
    for (auto& root : world.ActiveScene()->Roots()) ShowAll(*root);
    world.Step(1.0 / 60);
    std::vector<UiNode> all = VisibleUiNodes(world);
    EXPECT_GT(all.size(), shownBefore);
    // Every control answers the pointer at its own path (no earlier namesake takes its input).
    for (const UiNode& n : all) {
      if (!TakesPointer(*n.object)) continue;
      EXPECT_EQ(&FindUiObject(world, n.object->Path()), n.object) << n.object->Path();
    }
    DrawUi(world, imgui.List(), 640, 360);
    EXPECT_GT(imgui.List().VtxBuffer.Size - firstScreen, firstScreen);
    for (const ImDrawVert& v : imgui.List().VtxBuffer)
      ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
  }
}

// Gold padlock pixels inside the rectangle of the menu's padlock, drawn at 640 x 360.
int PadlockPixels(World& world) {
  HeadlessImGui imgui(640, 360);
  DrawUi(world, imgui.List(), 640, 360);
  ImGui::Render();
  Raster raster(640, 360);
  raster.Draw(*ImGui::GetDrawData());
  ImGui::NewFrame();
  GameObject* lock = world.ActiveScene()->Find("Canvas/MenuPrincipal/Pistas/cadeado");
  LayoutRect r;
  if (!lock || !LayoutRectOf(*lock, r)) return -1;
  UiView v = ViewForWindow(640, 360);
  Vec2 a = v.ToWindow({r.min.x, r.Max().y}), b = v.ToWindow({r.Max().x, r.min.y});
  int gold = 0;
  for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
    for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
      Rgba c = raster.At(x, y);
      gold += c.r > 200 && c.g > 150 && c.g < 230 && c.b < 110;
    }
  return gold;
}

TEST(ShippedScenesUi, ALockedTrackShowsItsPadlock) {
  GameOptions options;
  options.store = std::make_unique<MemoryPrefStore>();
  Game game(std::move(options));
  World& world = game.GetWorld();
  EXPECT_EQ(PadlockPixels(world), 0);  // the first track is open
  ASSERT_TRUE(Tap(world, "Canvas/MenuPrincipal/Pistas/Proximo"));
  world.Run(0.1);
  EXPECT_GT(PadlockPixels(world), 100);
  ASSERT_TRUE(Tap(world, "Canvas/MenuPrincipal/Pistas/Anterior"));
  world.Run(0.1);
  EXPECT_EQ(PadlockPixels(world), 0);
}

}  // namespace
}  // namespace slammed::frontend
