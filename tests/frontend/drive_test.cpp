// Keyboard and pad driving: the pad's axes, the keys' smoothing, and the inputs reaching the player's car on a race map.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "kit/console_game.h"
#include "app/console.h"
#include "app/game.h"
#include "frontend/drive_input.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed::frontend {
namespace {

TEST(DriveInput, PadAxesHaveADeadZoneAndAReleasedTriggerIsNoThrottle) {
  struct Case {
    std::int16_t raw;
    float stick, trigger;
  };
  const Case cases[] = {
      {0, 0, 0},           {1000, 0, 0},         {-32768, -1, 0},  {32767, 1, 1},
      {-16384, -0.43f, 0}, {16384, 0.43f, 0.47f}, {-32767, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_NEAR(StickAxis(c.raw), c.stick, 0.01f);
    EXPECT_NEAR(TriggerAxis(c.raw), c.trigger, 0.01f);
  }
}

TEST(DriveInput, KeysRampUpAndLetGoAndThePadWinsWhenItAsksForMore) {
  DriveSmoothing s;
  DriveKeys keys{.throttle = true, .right = true};
  VehicleInputs in = SmoothDrive(keys, {}, 0.1, s);
  EXPECT_NEAR(in.throttle, 0.5f, 1e-5f);  // full in 0.2 s
  EXPECT_NEAR(in.steer, 0.4f, 1e-5f);     // full in 0.25 s
  for (int i = 0; i < 3; ++i) in = SmoothDrive(keys, {}, 0.1, s);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.steer, 1);
  in = SmoothDrive({.left = true}, {}, 0.1, s);
  EXPECT_EQ(in.throttle, 0);             // let go in 0.1 s
  EXPECT_NEAR(in.steer, 0.4f, 1e-5f);    // back toward the other side faster
  EXPECT_EQ(in.handbrake, 0);
  // A pad asks for more than the keys: its values win; a pad that is not connected counts nothing.
  PadDrive pad{.connected = true, .steer = -0.9f, .throttle = 0.3f, .brake = 0, .handbrake = 1, .boost = 0};
  in = SmoothDrive({}, pad, 1.0 / 60, s);
  EXPECT_FLOAT_EQ(in.steer, -0.9f);
  EXPECT_FLOAT_EQ(in.throttle, 0.3f);
  EXPECT_EQ(in.handbrake, 1);
  pad.connected = false;
  DriveSmoothing fresh;
  in = SmoothDrive({}, pad, 1.0 / 60, fresh);
  EXPECT_EQ(in.throttle, 0);
  EXPECT_EQ(in.steer, 0);
  // A frame time past a quarter second counts as a quarter second.
  DriveSmoothing slow;
  EXPECT_EQ(SmoothDrive({.brake = true}, {}, 10, slow).brake, 1);
}

TEST(DriveInput, TheKeysDriveThePlayersCarOnTheRaceMapUnlessItDrivesItself) {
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

  DriveSmoothing s;
  for (int i = 0; i < 4 * 60; ++i) {
    VehicleInputs in = SmoothDrive({.throttle = true}, {}, 1.0 / 60, s);
    ASSERT_TRUE(ApplyDrive(world, in, true, s));
    world.Step(1.0 / 60);
  }
  EXPECT_GT(rig->SpeedKmh(), 30);
  EXPECT_GT(std::hypot(car.Position().x - start.x, car.Position().z - start.z), 10);
  // Letting go: the pedals ease off and the car is given no throttle once the keys are released.
  for (int i = 0; i < 30; ++i) {
    VehicleInputs in = SmoothDrive({}, {}, 1.0 / 60, s);
    ApplyDrive(world, in, false, s);
    world.Step(1.0 / 60);
  }
  EXPECT_EQ(rig->Inputs().throttle, 0);
  EXPECT_FALSE(ApplyDrive(world, {}, false, s));  // nothing held: the on-screen pedals keep the car
  rig->SetThrottle(0.7f);
  EXPECT_FALSE(ApplyDrive(world, {}, false, s));
  EXPECT_FLOAT_EQ(rig->Inputs().throttle, 0.7f);

  // Respawn puts the car back on the track; on autopilot the keys change nothing.
  car.SetPosition(car.Position() + Vec3{0, 30, 0});
  EXPECT_TRUE(RespawnPlayer(world));
  EXPECT_LT(car.Position().y, start.y + 5);
  race->SetPlayerAutopilot(true);
  DriveSmoothing keysAgain;
  EXPECT_FALSE(ApplyDrive(world, SmoothDrive({.brake = true}, {}, 0.1, keysAgain), true, keysAgain));

  // The camera key goes through the chase views and back.
  ChaseCamera* cam = world.FindObjectOfType<ChaseCamera>();
  ASSERT_TRUE(cam);
  const float first = cam->Def().distance;
  ASSERT_TRUE(NextChaseView(world));
  EXPECT_NE(cam->Def().distance, first);
  ASSERT_TRUE(NextChaseView(world));
  ASSERT_TRUE(NextChaseView(world));
  EXPECT_EQ(cam->Def().distance, first);
}

}  // namespace
}  // namespace slammed::frontend
