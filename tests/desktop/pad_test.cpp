// The driving pad through SDL's game-controller layer with its virtual pads: plugging in and out,
// stick and triggers as driving controls, and the pad driving the player's car on a race map.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "kit/console_game.h"
#include "app/console.h"
#include "app/game.h"
#include "desktop/pad_input.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed::desktop {
namespace {

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No window here: pad events must not wait for a focused one.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    slot_.Close();
    while (!pads_.empty()) Unplug(0);
    SDL_Quit();
  }

  // Plugs in a virtual pad at rest (triggers at the bottom of their raw range) and delivers the events.
  void Plug() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_TRUE(j) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    pads_.push_back(j);
    Pump();
  }
  void Unplug(std::size_t n) {
    SDL_Joystick* j = pads_[n];
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(n));
    SDL_JoystickClose(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    Pump();
  }
  void Set(std::size_t n, SDL_GameControllerAxis axis, Sint16 v) {
    SDL_JoystickSetVirtualAxis(pads_[n], axis, v);
    Pump();
  }
  // What a frame does: SDL's queue through the slot.
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) slot_.OnDevice(e);
  }
  SDL_JoystickID Id(std::size_t n) const { return SDL_JoystickInstanceID(pads_[n]); }

  PadSlot slot_;
  std::vector<SDL_Joystick*> pads_;
};

TEST_F(PadTest, StickAndTriggersAreProgressiveAndAReleasedTriggerIsNoThrottle) {
  EXPECT_FALSE(slot_.Read().connected);
  Plug();
  ASSERT_TRUE(slot_.Connected());
  // At rest: SDL reports the released triggers at their minimum; that is no throttle and no brake.
  frontend::PadDrive p = slot_.Read();
  EXPECT_TRUE(p.connected);
  EXPECT_EQ(SDL_JoystickGetAxis(pads_[0], SDL_CONTROLLER_AXIS_TRIGGERRIGHT), -32768);
  EXPECT_FALSE(p.Any()) << p.throttle << " " << p.brake << " " << p.steer;

  struct Case {
    SDL_GameControllerAxis axis;
    Sint16 raw;
    float frontend::PadDrive::*control;
    float want;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, &frontend::PadDrive::throttle, 1},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, &frontend::PadDrive::throttle, 0.47f},  // half way down
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768, &frontend::PadDrive::throttle, 0},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, &frontend::PadDrive::brake, 1},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768, &frontend::PadDrive::brake, 0},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, &frontend::PadDrive::steer, -1},
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, &frontend::PadDrive::steer, 0.43f},
      {SDL_CONTROLLER_AXIS_LEFTX, 1500, &frontend::PadDrive::steer, 0},  // inside the dead zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SDL_GameControllerGetStringForAxis(c.axis)) + " " + std::to_string(c.raw));
    Set(0, c.axis, c.raw);
    EXPECT_NEAR(slot_.Read().*c.control, c.want, 0.02f);
  }
  SDL_JoystickSetVirtualButton(pads_[0], SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  Pump();
  EXPECT_EQ(slot_.Read().handbrake, 1);
}

TEST_F(PadTest, TheFirstPadDrivesAndAnotherTakesOverWhenItIsUnplugged) {
  Plug();
  Plug();
  ASSERT_EQ(pads_.size(), 2u);
  EXPECT_TRUE(slot_.Drives(Id(0)));
  EXPECT_FALSE(slot_.Drives(Id(1)));
  Set(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  EXPECT_EQ(slot_.Read().throttle, 0);  // the second pad waits

  Unplug(0);
  ASSERT_TRUE(slot_.Connected());
  EXPECT_TRUE(slot_.Drives(Id(0)));  // the one left, now first
  Pump();                             // the next frame reads its state
  EXPECT_NEAR(slot_.Read().throttle, 1, 1e-5f);

  Unplug(0);
  EXPECT_FALSE(slot_.Connected());
  EXPECT_FALSE(slot_.Read().connected);
  // Plugged in again while playing, it drives again.
  Plug();
  EXPECT_TRUE(slot_.Connected());
}

TEST_F(PadTest, ThePadSteersAndDrivesThePlayersCarThroughItsInputs) {
  ConsoleGame session;
  World& world = session.world;
  std::ostringstream& out = session.out;
  Console& console = session.console;
  ASSERT_TRUE(console.RunLine("tap Correr", 1)) << out.str();
  ASSERT_TRUE(console.RunLine("wait 8", 2)) << out.str();
  RaceTracker* race = RaceTracker::Instance();
  ASSERT_TRUE(race && race->Running());
  VehicleRig* rig = VehicleRegistry::Existing()->ActivePlayerVehicle();
  ASSERT_TRUE(rig);
  GameObject& car = race->Player()->gameObject();
  const Vec3 start = car.Position();
  const Vec3 forward = car.Forward();

  Plug();
  frontend::DriveSmoothing s;
  auto drive = [&](double seconds) {
    for (int i = 0; i < seconds * 60; ++i) {
      const frontend::PadDrive pad = slot_.Read();
      frontend::ApplyDrive(world, frontend::SmoothDrive({}, pad, 1.0 / 60, s), pad.Any(), s);
      world.Step(1.0 / 60);
    }
  };
  Set(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  drive(3);
  EXPECT_FLOAT_EQ(rig->Inputs().throttle, 1);
  EXPECT_GT(rig->SpeedKmh(), 30);
  EXPECT_GT(std::hypot(car.Position().x - start.x, car.Position().z - start.z), 10);
  // Full left on the stick turns the car; the trigger let go is no throttle.
  Set(0, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Set(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  drive(1.5);
  EXPECT_FLOAT_EQ(rig->Inputs().steer, -1);
  EXPECT_EQ(rig->Inputs().throttle, 0);
  const Vec3 now = car.Forward();
  const float turned = std::acos(std::clamp((now.x * forward.x + now.z * forward.z) /
                                                (std::hypot(now.x, now.z) * std::hypot(forward.x, forward.z)),
                                            -1.0f, 1.0f));
  EXPECT_GT(turned, 0.25f);  // radians
  // Unplugged while driving: the car is let go once, not left with the stick held.
  Unplug(0);
  drive(0.1);
  EXPECT_EQ(rig->Inputs().steer, 0);
}

}  // namespace
}  // namespace slammed::desktop
