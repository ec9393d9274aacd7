// Every widget of every shipped scene, all of its panels shown, draws headless; every control the
// pointer can reach takes its input at its own path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/game.h"
#include "frontend/imgui_frame.h"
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
    // Every control the scene shows at first answers the pointer at its own path.
    for (const UiNode& n : VisibleUiNodes(world)) {
      if (!TakesPointer(*n.object)) continue;
      EXPECT_EQ(&FindUiObject(world, n.object->Path()), n.object) << n.object->Path();
    }
    HeadlessImGui imgui(640, 360);
    DrawUi(world, imgui.List(), 640, 360);
    int firstScreen = imgui.List().VtxBuffer.Size;
    EXPECT_GT(firstScreen, 0);
    // Then with every panel shown at once.
    for (auto& root : world.ActiveScene()->Roots()) ShowAll(*root);
    world.Step(1.0 / 60);
    std::size_t all = VisibleUiNodes(world).size();
    EXPECT_GT(all, shownBefore);
    DrawUi(world, imgui.List(), 640, 360);
    EXPECT_GT(imgui.List().VtxBuffer.Size - firstScreen, firstScreen);
    for (const ImDrawVert& v : imgui.List().VtxBuffer)
      ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
  }
}

}  // namespace
}  // namespace slammed::frontend
