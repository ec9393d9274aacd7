// The vehicle on the physics step, as properties: launch order by drive type, wheel size against
// top speed, ride height, barriers, cars against cars, and the collision-free layer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kit/full_throttle.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;

class VehiclePhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVehicleTypes();
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    physics_ = std::make_unique<PhysicsSystem>(*world_);
    physics_->IgnoreLayerCollision("IgnoreCollision", "Carro");
    world_->CreateScene("Map");
    // The road: tiles of 1 km (far larger boxes lose precision in the wheel rays), 6 km long.
    for (int i = 0; i < 6; ++i) {
      GameObject& ground = world_->CreateObject("Ground");
      ground.SetPosition({0, -0.5f, -500.0f + 1000.0f * static_cast<float>(i)});
      ground.AddComponent<BoxCollider>().SetSize({1000, 1, 1000});
    }
  }
  void TearDown() override {
    physics_.reset();
  }

  // A car as the templates build it: the body on the root, its box on a child, the road at y = 0.
  VehicleRig& AddCar(VehicleRigDef def = {}, Vec3 at = {}, float yaw = 0) {
    GameObject& o = world_->CreateObject("Car");
    o.SetLayer("Carro");
    o.SetPosition(at);
    o.SetRotation(Quat::Yaw(yaw));
    o.AddComponent<Rigidbody>().SetMass(def.mass);
    GameObject& box = o.GetScene().CreateObject("Colisor", &o);
    box.SetLayer("Carro");
    auto& c = box.AddComponent<BoxCollider>();
    c.SetSize({1.75f, 1.3f, 4.3f});
    c.SetCenter({0, 0.65f, 0});
    return o.AddComponent<VehicleRig>(def);
  }
  void Run(double seconds) { world_->Run(seconds); }

  LaunchRun FullThrottle(VehicleRig& rig, double seconds) { return slammed::FullThrottle(*world_, rig, seconds); }

  std::unique_ptr<World> world_;
  std::unique_ptr<PhysicsSystem> physics_;
};

TEST_F(VehiclePhysicsTest, AllWheelDriveLaunchesFastestThenRearThenFrontAndBiggerWheelsTopOutHigher) {
  std::vector<float> times;
  for (DriveWheels d : {DriveWheels::All, DriveWheels::Rear, DriveWheels::Front}) {
    VehicleRig& rig = AddCar({.driveWheels = d});
    times.push_back(FullThrottle(rig, 15).secondsTo100);
    world_->Destroy(rig.gameObject());
    world_->Step(kFrame);
  }
  ASSERT_GT(times[0], 0);
  EXPECT_LT(times[0], times[1]);
  EXPECT_LT(times[1], times[2]);

  auto withRadius = [](float r) {
    VehicleRigDef def{.driveWheels = DriveWheels::All};
    for (auto& w : def.wheels) w.radius = r;
    return def;
  };
  // Side by side, far enough apart not to meet.
  VehicleRig& small = AddCar(withRadius(0.3212714f), {0, 0, -900});
  VehicleRig& big = AddCar(withRadius(0.5220661f), {20, 0, -900});
  small.SetThrottle(1);
  LaunchRun bigRun = FullThrottle(big, 70);
  EXPECT_GT(bigRun.finalKmh, small.SpeedKmh() + 20) << "the small wheels reach the limiter sooner";
  world_->Destroy(small.gameObject());
  world_->Destroy(big.gameObject());
  world_->Step(kFrame);
  VehicleRig& small2 = AddCar(withRadius(0.3212714f));
  float smallTo100 = FullThrottle(small2, 15).secondsTo100;
  world_->Destroy(small2.gameObject());
  world_->Step(kFrame);
  VehicleRig& big2 = AddCar(withRadius(0.5220661f));
  float bigTo100 = FullThrottle(big2, 15).secondsTo100;
  ASSERT_GT(smallTo100, 0);
  EXPECT_LT(smallTo100, bigTo100 < 0 ? 1e9f : bigTo100);
}

TEST_F(VehiclePhysicsTest, ALowerRideHeightLowersTheBodyAtRestByTheDifferenceAndBelowScrapeHeightItTouches) {
  VehicleRig& stock = AddCar({}, {0, 0, 0});
  VehicleRig& low = AddCar({}, {10, 0, 0});
  VehicleRig& slammed = AddCar({}, {20, 0, 0});
  VehicleTuner::SetFrontSuspensionsDistances(&low, 0.25f);
  VehicleTuner::SetRearSuspensionsDistances(&low, 0.25f);
  VehicleTuner::SetFrontSuspensionsDistances(&slammed, 0.05f);
  VehicleTuner::SetRearSuspensionsDistances(&slammed, 0.05f);
  Run(8);
  float stockY = stock.gameObject().Position().y, lowY = low.gameObject().Position().y;
  EXPECT_NEAR(stockY - lowY, 0.4f - 0.25f, 0.03f);
  EXPECT_NEAR(stockY, 0.4f - stock.Def().scrapeHeight, 0.05f) << "the body's underside clears the road";
  EXPECT_FALSE(stock.Wheel(kRearLeft).scraping);
  EXPECT_NEAR(slammed.gameObject().Position().y, 0, 0.03f) << "on the road, not through it";
  EXPECT_TRUE(slammed.Wheel(kRearLeft).scraping);
  EXPECT_GT(stock.Wheel(kFrontLeft).compression, 0);  // the springs carry the car
  EXPECT_TRUE(stock.Wheel(kFrontLeft).grounded);

  // Scraping costs speed.
  slammed.SetThrottle(1);
  LaunchRun stockRun = FullThrottle(stock, 10);
  EXPECT_LT(slammed.SpeedKmh() + 10, stockRun.finalKmh);
}

// A tyre rubs its arch exactly while its spring is pushed in past rest by its rub compression,
// and a rubbing tyre scrapes; a tyre without one never rubs. Launching and then braking hard
// loads the front springs and lets them back out.
TEST_F(VehiclePhysicsTest, ATyreRubsItsArchOnlyWhileItsSpringIsPushedInThatFar) {
  VehicleRig& rig = AddCar();
  for (int i : {kFrontLeft, kFrontRight}) rig.SetRubCompression(i, 0.006f);
  Run(2);
  int rubbing = 0, clear = 0;
  for (int frame = 0; frame < 600; ++frame) {
    rig.SetThrottle(frame < 300 ? 1.0f : 0.0f);
    rig.SetBrake(frame < 300 ? 0.0f : 1.0f);
    world_->Step(kFrame);
    for (int i = 0; i < kWheelCount; ++i) {
      const PhysicsWheel& w = rig.Wheel(i);
      ASSERT_EQ(w.rubbing, w.grounded && w.compression - rig.RestCompression() >= w.rubCompression) << frame << " " << i;
      if (w.rubbing) {
        ASSERT_TRUE(w.scraping) << frame;
      }
      if (i >= kRearLeft) {
        ASSERT_FALSE(w.rubbing) << frame;
      }
    }
    (rig.Wheel(kFrontLeft).rubbing ? rubbing : clear) += 1;
  }
  EXPECT_GT(rubbing, 5) << "braking never pushed the front springs that far";
  EXPECT_GT(clear, 5) << "the front tyres rubbed all along";
  EXPECT_FALSE(rig.Wheel(kRearLeft).scraping) << "a stock ride height never scrapes the body";
  // Rubbing at rest: a compression below 0; not a number means never.
  rig.SetRubCompression(kRearLeft, -0.05f);
  rig.SetRubCompression(kFrontLeft, std::nanf(""));
  Run(1);
  EXPECT_TRUE(rig.Wheel(kRearLeft).rubbing && rig.Wheel(kRearLeft).scraping);
  EXPECT_FALSE(rig.Wheel(kFrontLeft).rubbing);
}

TEST_F(VehiclePhysicsTest, AtHundredKmhIntoABarrierACarStopsOrBouncesAndNeverPassesThrough) {
  GameObject& wall = world_->CreateObject("Barreira");
  wall.SetPosition({0, 0.6f, 60});
  wall.AddComponent<BoxCollider>().SetSize({30, 1.2f, 1});
  VehicleRig& rig = AddCar({.driveWheels = DriveWheels::All});
  GameObject& car = rig.gameObject();
  // Run up to 100 km/h from far back, then keep the throttle down into the barrier.
  car.SetPosition({0, 0.3f, -150});
  rig.SetThrottle(1);
  float fastest = 0;
  for (int f = 0; f < 60 * 20; ++f) {
    world_->Step(kFrame);
    if (car.Position().z < 40) fastest = rig.SpeedKmh();
    ASSERT_LT(car.Position().z + 2.15f, 60 + 0.5f) << "the nose never reaches the barrier's far side, frame " << f;
  }
  EXPECT_GT(fastest, 100);
  EXPECT_LT(rig.SpeedKmh(), 15);
}

TEST_F(VehiclePhysicsTest, CarsPushedTogetherDoNotOverlapAndTheCollisionFreeLayerPassesThrough) {
  // Two cars head-on at each other, both on full throttle.
  auto clash = [&](const char* layer) {
    VehicleRig& a = AddCar({}, {0, 0, -30}, 0);
    VehicleRig& b = AddCar({}, {0, 0, 30}, 180);
    a.gameObject().SetLayer(layer);
    a.gameObject().Child(0).SetLayer(layer);
    a.SetThrottle(1);
    b.SetThrottle(1);
    float closest = 1e9f;
    bool passed = false;
    for (int f = 0; f < 60 * 8; ++f) {
      world_->Step(kFrame);
      float gap = b.gameObject().Position().z - a.gameObject().Position().z;
      if (f > 60 * 5) closest = std::min(closest, gap);  // pushing against each other, after the hit
      passed = passed || gap < -4.3f;
    }
    world_->Destroy(a.gameObject());
    world_->Destroy(b.gameObject());
    world_->Step(kFrame);
    return std::make_pair(closest, passed);
  };
  auto [closest, passed] = clash("Carro");
  EXPECT_GT(closest, 4.3f - 0.1f) << "bodies 4.3 m long pushed nose to nose do not sink into each other";
  EXPECT_FALSE(passed);
  auto ghost = clash("IgnoreCollision");
  EXPECT_TRUE(ghost.second) << "a respawned car drives through";
}

TEST_F(VehiclePhysicsTest, TheBodyMovesTheCarAndAKinematicBodyHoldsIt) {
  VehicleRig& rig = AddCar();
  GameObject& o = rig.gameObject();
  Rigidbody& body = *o.GetComponent<Rigidbody>();
  rig.SetThrottle(1);
  Run(3);
  EXPECT_TRUE(body.UseGravity()) << "the springs carry it";
  EXPECT_GT(o.Position().z, 10);
  EXPECT_NEAR(body.Velocity().z, rig.ForwardSpeed(), 0.2f);

  // A respawn zeroes the body; the rig starts again from rest.
  body.SetVelocity({});
  world_->Step(kFrame);
  EXPECT_LT(rig.SpeedKmh(), 5);

  body.SetKinematic(true);
  Vec3 held = o.Position();
  Run(1);
  EXPECT_EQ(o.Position(), held);
  EXPECT_EQ(rig.ForwardSpeed(), 0);
  EXPECT_GT(rig.EngineRpm(), rig.IdleRpm());  // revving on the spot
}

}  // namespace
}  // namespace slammed
