// The on-screen driving controls: each scheme's layout clear of the driving maps' own buttons, and
// scripted mouse and finger input on the buttons, the wheel, the stick and the tilt bar.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "kit/console_game.h"
#include "app/console.h"
#include "app/game.h"
#include "frontend/touch_controls.h"
#include "frontend/ui_layout.h"
#include "imgui_frame.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/ui_input.h"

namespace slammed::frontend {
namespace {

constexpr float kW = 640, kH = 360;
constexpr ControlMode kModes[] = {ControlMode::TouchButtons, ControlMode::SteeringWheel, ControlMode::Tilt,
                                  ControlMode::Joystick};

const TouchShape& ShapeOf(const std::vector<TouchShape>& shapes, TouchPart part) {
  for (const TouchShape& s : shapes)
    if (s.part == part) return s;
  throw std::runtime_error("no such control in the scheme");
}

// A point on the wheel's rim at `angle` (radians, clockwise from the right on the screen).
ImVec2 Rim(const TouchShape& wheel, float angle) {
  const float r = wheel.half.x * 0.8f;
  return {wheel.centre.x + std::cos(angle) * r, wheel.centre.y + std::sin(angle) * r};
}

TEST(OnScreenControls, EachSchemeShowsItsOwnSteeringAndThePedalsWithinTheWindow) {
  struct Case {
    ControlMode mode;
    std::vector<TouchPart> steering;
  };
  const Case cases[] = {{ControlMode::TouchButtons, {TouchPart::Left, TouchPart::Right}},
                        {ControlMode::SteeringWheel, {TouchPart::Wheel}},
                        {ControlMode::Tilt, {TouchPart::Tilt}},
                        {ControlMode::Joystick, {TouchPart::Stick}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    const auto shapes = TouchLayout(c.mode, kW, kH);
    ASSERT_EQ(shapes.size(), c.steering.size() + 4);
    for (TouchPart p : c.steering) EXPECT_NO_THROW(ShapeOf(shapes, p));
    for (TouchPart p : {TouchPart::Throttle, TouchPart::Brake, TouchPart::Handbrake, TouchPart::Boost})
      EXPECT_NO_THROW(ShapeOf(shapes, p));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const TouchShape& s = shapes[i];
      EXPECT_GE(s.centre.x - s.half.x, 0);
      EXPECT_LE(s.centre.x + s.half.x, kW);
      EXPECT_GE(s.centre.y - s.half.y, 0);
      EXPECT_LE(s.centre.y + s.half.y, kH);
      for (std::size_t j = 0; j < shapes.size(); ++j)
        if (i != j) {
          EXPECT_FALSE(shapes[j].Contains(s.centre.x, s.centre.y)) << i << " overlaps " << j;
        }
    }
  }
  EXPECT_TRUE(TouchLayout(ControlMode::TouchButtons, 0, 0).empty());
}

TEST(OnScreenControls, TheyKeepClearOfTheButtonsOfTheRaceAndTheFreeMap) {
  ConsoleGame session;
  World& world = session.world;
  std::ostringstream& out = session.out;
  Console& console = session.console;
  ASSERT_TRUE(console.RunLine("tap Correr", 1)) << out.str();
  ASSERT_TRUE(console.RunLine("wait 6", 2)) << out.str();
  for (const char* map : {"race", "free map"}) {
    SCOPED_TRACE(map);
    const UiView view = ViewForWindow(kW, kH);
    // The check finds the map's buttons where they are.
    GameObject* neon = &FindUiObject(world, "Canvas/HUD/controllerButtons/LigarDesligarNeonCarro");
    LayoutRect neonRect;
    ASSERT_TRUE(neon && LayoutRectOf(*neon, neonRect));
    EXPECT_EQ(HitTest(world, neonRect.min + neonRect.size * 0.5f), neon);
    for (ControlMode mode : kModes)
      for (const TouchShape& s : TouchLayout(mode, kW, kH))
        for (float fx : {-0.95f, 0.0f, 0.95f})
          for (float fy : {-0.95f, 0.0f, 0.95f}) {
            const Vec2 at = view.ToCanvas({s.centre.x + fx * s.half.x, s.centre.y + fy * s.half.y});
            const GameObject* hit = HitTest(world, at);
            EXPECT_EQ(hit, nullptr) << static_cast<int>(s.part) << " lies on " << (hit ? hit->Path() : "");
          }
    // The free map shows the car buttons from the start.
    world.LoadScene("MapaLivre");
    ASSERT_TRUE(console.RunLine("wait 3", 3)) << out.str();
  }
}

TEST(OnScreenControls, ButtonsAreHeldByTheMouseAndFingersAtOnce) {
  OnScreenControls c;
  c.Configure(ControlMode::TouchButtons, kW, kH);
  const auto shapes = TouchLayout(ControlMode::TouchButtons, kW, kH);
  const TouchShape &gas = ShapeOf(shapes, TouchPart::Throttle), &right = ShapeOf(shapes, TouchPart::Right);
  EXPECT_FALSE(c.Press(kMousePointer, kW / 2, kH / 2));  // the middle of the screen is no control
  EXPECT_FALSE(c.Keys().Any());

  ASSERT_TRUE(c.Press(kMousePointer, gas.centre.x, gas.centre.y));
  ASSERT_TRUE(c.Press(7, right.centre.x, right.centre.y));
  DriveKeys k = c.Keys();
  EXPECT_TRUE(k.throttle && k.right && !k.left && !k.brake);
  EXPECT_FALSE(c.Analog().Any());  // buttons are keys, smoothed as keys are
  // A held button stays held while the pointer wanders off it, until the pointer lets go.
  c.Move(kMousePointer, kW / 2, kH / 2);
  EXPECT_TRUE(c.Keys().throttle);
  c.Release(kMousePointer);
  k = c.Keys();
  EXPECT_TRUE(!k.throttle && k.right);
  // A second finger on a held button takes nothing; the first finger's release lets go of it.
  EXPECT_TRUE(c.Press(8, right.centre.x, right.centre.y));
  c.Release(7);
  EXPECT_FALSE(c.Keys().right);
  // A new scheme lets go of everything.
  ASSERT_TRUE(c.Press(kMousePointer, gas.centre.x, gas.centre.y));
  c.Configure(ControlMode::Joystick, kW, kH);
  EXPECT_FALSE(c.Keys().Any());

  HeadlessImGui imgui(kW, kH);
  c.Draw(imgui.List());
  EXPECT_GT(imgui.List().VtxBuffer.Size, 100);
}

TEST(OnScreenControls, TheWheelTurnsWithThePointerAndSpringsBack) {
  OnScreenControls c;
  c.Configure(ControlMode::SteeringWheel, kW, kH);
  const TouchShape wheel = ShapeOf(TouchLayout(ControlMode::SteeringWheel, kW, kH), TouchPart::Wheel);
  constexpr float pi = std::numbers::pi_v<float>;
  // Grabbed at the top and turned a quarter turn clockwise: full right.
  ImVec2 p = Rim(wheel, -pi / 2);
  ASSERT_TRUE(c.Press(kMousePointer, p.x, p.y));
  EXPECT_NEAR(c.Analog().steer, 0, 1e-5f);
  for (float a : {-pi / 4, -pi / 8, 0.0f}) p = Rim(wheel, a), c.Move(kMousePointer, p.x, p.y);
  EXPECT_NEAR(c.Analog().steer, 1, 1e-4f);
  EXPECT_TRUE(c.Analog().connected);
  // Further is the lock; back by a quarter of that is three quarters.
  p = Rim(wheel, pi / 4), c.Move(kMousePointer, p.x, p.y);
  EXPECT_NEAR(c.Analog().steer, 1, 1e-4f);
  p = Rim(wheel, pi / 8), c.Move(kMousePointer, p.x, p.y);
  EXPECT_NEAR(c.Analog().steer, 0.75f, 1e-3f);
  c.Release(kMousePointer);
  EXPECT_FALSE(c.Analog().Any());

  // Across the left side, where the angle wraps: a small turn, not a whole one.
  p = Rim(wheel, pi - 0.1f);
  ASSERT_TRUE(c.Press(3, p.x, p.y));
  p = Rim(wheel, -pi + 0.2f), c.Move(3, p.x, p.y);
  EXPECT_NEAR(c.Analog().steer, 0.3f / (pi / 2), 1e-3f);
}

TEST(OnScreenControls, TheStickDrivesAndSteersAndTheTiltBarSteers) {
  OnScreenControls c;
  c.Configure(ControlMode::Joystick, kW, kH);
  const TouchShape stick = ShapeOf(TouchLayout(ControlMode::Joystick, kW, kH), TouchPart::Stick);
  const float r = stick.half.x;
  struct Case {
    float dx, dy;  // the knob pushed by this share of the radius (y down)
    float steer, throttle, brake;
  };
  const Case cases[] = {
      {0, -1, 0, 1, 0},        {0, -3, 0, 1, 0},  // past the edge the knob stays on it
      {1, 0, 1, 0, 0},         {-0.5f, 0, -0.444f, 0, 0},
      {0, 0.05f, 0, 0, 0},     {0, 1, 0, 0, 1},
  };
  ASSERT_TRUE(c.Press(kMousePointer, stick.centre.x, stick.centre.y));
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.dx) + " " + std::to_string(k.dy));
    c.Move(kMousePointer, stick.centre.x + k.dx * r, stick.centre.y + k.dy * r);
    const PadDrive a = c.Analog();
    EXPECT_NEAR(a.steer, k.steer, 1e-3f);
    EXPECT_NEAR(a.throttle, k.throttle, 1e-3f);
    EXPECT_NEAR(a.brake, k.brake, 1e-3f);
  }
  c.Release(kMousePointer);
  EXPECT_FALSE(c.Analog().Any());

  c.Configure(ControlMode::Tilt, kW, kH);
  const TouchShape tilt = ShapeOf(TouchLayout(ControlMode::Tilt, kW, kH), TouchPart::Tilt);
  ASSERT_TRUE(c.Press(4, tilt.centre.x + tilt.half.x, tilt.centre.y));
  EXPECT_NEAR(c.Analog().steer, 1, 1e-4f);
  c.Move(4, tilt.centre.x + tilt.half.x * 0.05f, tilt.centre.y);
  EXPECT_EQ(c.Analog().steer, 0);  // level enough
  c.Move(4, tilt.centre.x - tilt.half.x * 0.55f, tilt.centre.y);
  EXPECT_NEAR(c.Analog().steer, -0.5f, 1e-3f);
  c.Release(4);
  EXPECT_EQ(c.Analog().steer, 0);
}

}  // namespace
}  // namespace slammed::frontend
