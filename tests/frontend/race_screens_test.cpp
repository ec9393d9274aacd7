// The race screens: clocks, the wrong-way warning, and the readouts and results drawn headless on the shipped race map.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "kit/console_game.h"
#include "app/console.h"
#include "app/game.h"
#include "frontend/drive_input.h"
#include "frontend/imgui_frame.h"
#include "frontend/race_screens.h"
#include "frontend/render_settings.h"
#include "frontend/ui_layout.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"

namespace slammed::frontend {
namespace {

TEST(RaceScreens, LapClocksReadMinutesSecondsAndHundredths) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {{0, "0:00.00"}, {59.994f, "0:59.99"}, {59.996f, "1:00.00"}, {75.5f, "1:15.50"},
                        {3600, "60:00.00"}, {-1, "--"}, {std::nanf(""), "--"}};
  for (const Case& c : cases) EXPECT_EQ(LapClock(c.seconds), c.text) << c.seconds;
}

TEST(RaceScreens, ReversingDownTheTrackIsTheWrongWayAndEveryScreenDraws) {
  ConsoleGame session;
  World& world = session.world;
  std::ostringstream& out = session.out;
  Console& console = session.console;
  ASSERT_TRUE(console.RunLine("tap Correr", 1)) << out.str();
  ASSERT_TRUE(console.RunLine("wait 1", 2)) << out.str();
  RaceTracker* race = RaceTracker::Instance();
  ASSERT_TRUE(race);
  auto drawn = [&] {
    HeadlessImGui imgui(640, 360);
    DrawRaceScreens(world, imgui.List(), 640, 360, {.prizeTrack = "PistaSerra"});
    return imgui.List().VtxBuffer.Size;
  };
  EXPECT_GT(drawn(), 0);  // on the grid, then the countdown
  ASSERT_TRUE(console.RunLine("wait 4", 3)) << out.str();
  EXPECT_GT(drawn(), 0);
  ASSERT_TRUE(console.RunLine("wait 4", 3)) << out.str();
  ASSERT_TRUE(race->Running());
  EXPECT_FALSE(WrongWay(*race));

  // Held brake at a standstill reverses: the car goes back against the racing line.
  DriveSmoothing s;
  for (int i = 0; i < 4 * 60; ++i) {
    ApplyDrive(world, SmoothDrive({.brake = true}, {}, 1.0 / 60, s), true, s);
    world.Step(1.0 / 60);
  }
  EXPECT_LT(race->Player()->Rig()->ForwardSpeed(), -10 / 3.6f);
  EXPECT_TRUE(WrongWay(*race));
  const int racing = drawn();
  EXPECT_GT(racing, 0);
  // The rear-view mirror, when its option is on, shows while racing and not over the results.
  const auto mirrorShown = [&] { return ReadRenderSettings(world, CameraState{}, true).mirror.has_value(); };
  EXPECT_TRUE(mirrorShown());

  // The results once the player's race is over (here: never finished).
  ASSERT_TRUE(console.RunLine("wait 400", 4)) << out.str();
  ASSERT_TRUE(race->Player()->Finished());
  EXPECT_FALSE(WrongWay(*race));
  EXPECT_FALSE(mirrorShown());
  EXPECT_GT(drawn(), 0);
  // The results lie below the scene's race-completed text and its button, inside the window,
  // on small and large, wide and square windows.
  const GameObject* back = world.ActiveScene()->Find("Canvas/Corrida/raceCompletedText/MudarCena");
  ASSERT_TRUE(back && back->ActiveInHierarchy());
  LayoutRect button;
  ASSERT_TRUE(LayoutRectOf(*back, button));
  for (Vec2 size : {Vec2{640, 360}, Vec2{1280, 720}, Vec2{800, 600}, Vec2{1920, 800}}) {
    HeadlessImGui imgui(static_cast<int>(size.x), static_cast<int>(size.y));
    DrawRaceScreens(world, imgui.List(), size.x, size.y);
    const float buttonBottom = ViewForWindow(size.x, size.y).ToWindow(button.min).y;
    const auto& vtx = imgui.List().VtxBuffer;
    ASSERT_GT(vtx.Size, 0);
    float top = size.y, bottom = 0;
    for (const ImDrawVert& v : vtx) top = std::min(top, v.pos.y), bottom = std::max(bottom, v.pos.y);
    EXPECT_GT(top, buttonBottom) << size.x << "x" << size.y;
    EXPECT_LE(bottom, size.y) << size.x << "x" << size.y;
  }
}

}  // namespace
}  // namespace slammed::frontend
