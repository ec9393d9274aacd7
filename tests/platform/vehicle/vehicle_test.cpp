// Tests of the vehicle kit: tuner, drivetrain effects, AI driving, determinism, registry and camera.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/full_throttle.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {
namespace {

// Each Step advances the world by one 60 Hz frame, so a loop of 60 * 40 steps covers 40 simulated
// seconds.
constexpr double kFrame = 1.0 / 60;

// Gives each test a new world with one scene and an in-memory pref store. The cars are bare rigs:
// the fixture adds no physics system, ground, body or collider, so results here rest on the rig's
// own motion.
class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVehicleTypes();
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    world_->CreateScene("Map");
  }

  VehicleRig& AddCar(VehicleRigDef def = {}, Vec3 at = {}, const char* name = "Car") {
    GameObject& o = world_->CreateObject(name);
    o.SetPosition(at);
    return o.AddComponent<VehicleRig>(std::move(def));
  }

  // The slammed:: qualifier is needed: inside the class the plain name finds this member first and
  // would hide the free function. The helper steps the whole world, so other cars in it move
  // during the run too.
  LaunchRun FullThrottle(VehicleRig& rig, double seconds) { return slammed::FullThrottle(*world_, rig, seconds); }

  std::unique_ptr<World> world_;
};

TEST_F(VehicleTest, TunerSetsBothWheelsOfOneAxleAndTurnsNonPositiveDistancesInto005) {
  VehicleRig& rig = AddCar();
  struct Case {
    float given, expected;
  };
  // Zero, negative zero and -1 all become 0.05, while 0.01 stays 0.01. The rule therefore replaces
  // non-positive distances and is not a minimum of 0.05.
  for (Case c : {Case{0, 0.05f}, Case{-1, 0.05f}, Case{-0.0f, 0.05f}, Case{0.01f, 0.01f}, Case{0.3f, 0.3f}}) {
    SCOPED_TRACE(c.given);
    VehicleTuner::SetFrontSuspensionsDistances(&rig, c.given);
    // The rear axle gets a distance that no case uses, so a front setter that also touched the
    // rear wheels would show up in the 0.7 check below.
    VehicleTuner::SetRearSuspensionsDistances(&rig, 0.7f);
    EXPECT_FLOAT_EQ(rig.Wheel(kFrontLeft).suspensionDistance, c.expected);
    EXPECT_FLOAT_EQ(rig.Wheel(kFrontRight).suspensionDistance, c.expected);
    EXPECT_FLOAT_EQ(rig.Wheel(kRearLeft).suspensionDistance, 0.7f);
    VehicleTuner::SetRearSuspensionsDistances(&rig, c.given);
    EXPECT_FLOAT_EQ(rig.Wheel(kRearRight).suspensionDistance, c.expected);
  }
  VehicleTuner::SetFrontCambers(&rig, -4);
  VehicleTuner::SetRearCambers(&rig, 2.5f);
  EXPECT_EQ(rig.Wheel(kFrontRight).camber, -4);
  EXPECT_EQ(rig.Wheel(kRearLeft).camber, 2.5f);
  VehicleTuner::SetHeadlightsColor(&rig, {0, 0.5f, 1, 1});
  EXPECT_EQ(rig.HeadlightColor(), (Color{0, 0.5f, 1, 1}));

  // A car without a rig (or a destroyed one) is an error, not a crash.
  Ref<VehicleRig> none;
  EXPECT_THROW(VehicleTuner::SetFrontSuspensionsDistances(none, 0.4f), NullReferenceError);
  // Wheel indexes run from 0 to 3, so 4 is the first one out of range.
  EXPECT_THROW(rig.Wheel(4), IndexOutOfRangeError);
}

TEST_F(VehicleTest, DriveTypeChoosesTheDrivenWheelsAndAllWheelDriveLaunchesHardest) {
  struct Case {
    DriveWheels drive;
    bool front, rear;
  };
  std::vector<float> times;
  float x = 0;
  for (Case c : {Case{DriveWheels::Front, true, false}, Case{DriveWheels::Rear, false, true},
                 Case{DriveWheels::All, true, true}}) {
    // x grows before it is used, which puts the cars at 50, 100 and 150 m.
    VehicleRig& rig = AddCar({}, {x += 50, 0, 0});
    // The drive type is changed on a finished rig, and the driven flags are read without a step in
    // between, so the setter has to update all four wheels at once.
    rig.SetDriveWheels(c.drive);
    EXPECT_EQ(rig.Wheel(kFrontLeft).driven, c.front);
    EXPECT_EQ(rig.Wheel(kFrontRight).driven, c.front);
    EXPECT_EQ(rig.Wheel(kRearLeft).driven, c.rear);
    EXPECT_EQ(rig.Wheel(kRearRight).driven, c.rear);
    // The case order fixes the indexes used below: times[0] is front drive, times[1] rear drive
    // and times[2] all-wheel drive.
    times.push_back(FullThrottle(rig, 12).secondsTo100);
    world_->Destroy(rig.gameObject());
  }
  // Weight moves back under acceleration: the rear axle grips better than the front, all four best.
  ASSERT_GT(times[2], 0);
  // All-wheel drive must win by more than a full second, while rear against front only needs the
  // right order.
  EXPECT_LT(times[2] + 1, times[1]);
  EXPECT_LT(times[1], times[0]);
}

TEST_F(VehicleTest, BiggerWheelsTradeAccelerationForTopSpeedAndSlammedRideHeightScrapes) {
  auto withRadius = [](float r) {
    VehicleRigDef def{.driveWheels = DriveWheels::All};
    for (auto& w : def.wheels) w.radius = r;
    return def;
  };
  // The small radius is 0.8 of the neutral one. At the same gear and engine speed the car then
  // covers 0.8 of the distance, which gives more pull but a lower speed at the limiter.
  LaunchRun small = FullThrottle(AddCar(withRadius(0.3212714f), {0, 0, 0}), 60);
  LaunchRun neutral = FullThrottle(AddCar(withRadius(0.4015893f), {50, 0, 0}), 60);
  EXPECT_LT(small.secondsTo100, neutral.secondsTo100);
  EXPECT_LT(small.finalKmh + 20, neutral.finalKmh);  // the small wheels hit the rev limiter sooner
  EXPECT_NEAR(neutral.finalKmh, 235, 10);

  VehicleRig& low = AddCar({}, {100, 0, 0});
  // The tuner turns this 0 into 0.05, so the car is slammed but still has a little suspension
  // travel.
  VehicleTuner::SetFrontSuspensionsDistances(&low, 0);
  VehicleTuner::SetRearSuspensionsDistances(&low, 0);
  VehicleRig& stock = AddCar({}, {150, 0, 0});
  // The low car needs its throttle set before the stock run, because that run steps the world for
  // both cars. Their speeds are then compared after the same 60 seconds.
  low.SetThrottle(1);
  LaunchRun stockRun = FullThrottle(stock, 60);
  EXPECT_TRUE(low.Wheel(kRearLeft).scraping);
  EXPECT_FALSE(stock.Wheel(kRearLeft).scraping);
  EXPECT_LT(low.SpeedKmh() + 40, stockRun.finalKmh);
}

TEST_F(VehicleTest, EngineKillStopsTheFuelAndBoostIsSpentForExtraPull) {
  // All-wheel drive has grip to spare past the launch, so boost turns into pull.
  VehicleRig& boosted = AddCar({.driveWheels = DriveWheels::All}, {0, 0, 0});
  VehicleRig& plain = AddCar({.driveWheels = DriveWheels::All}, {50, 0, 0});
  plain.SetThrottle(1);
  FullThrottle(boosted, 6);
  // Exact equality is intended: until boost is used, both cars have the same definition and the
  // same input over the same steps, and their different x positions must not matter.
  EXPECT_EQ(boosted.SpeedKmh(), plain.SpeedKmh());
  // At 20 units per second, two seconds of full boost take 40 from a full tank of 100 and leave
  // 60. The tolerance of 0.5 covers the frame at either end.
  boosted.SetBoostConsumption(20);
  boosted.SetBoost(1);
  world_->Run(2);
  EXPECT_GT(boosted.SpeedKmh(), plain.SpeedKmh() + 5);
  EXPECT_NEAR(boosted.BoostAmount(), 100 - 20 * 2, 0.5);

  boosted.KillEngine();
  EXPECT_FALSE(boosted.EngineRunning());
  // Killing the engine also clears the throttle input. It is pressed again below to show that the
  // pedal alone gives no drive while the engine is off.
  EXPECT_EQ(boosted.Inputs().throttle, 0);
  boosted.SetThrottle(1);
  float before = boosted.SpeedKmh();
  world_->Run(1);
  EXPECT_LT(boosted.SpeedKmh(), before);  // coasting: no drive force without the engine
  EXPECT_EQ(boosted.EngineRpm(), 0);
  boosted.StartEngine();
  EXPECT_TRUE(boosted.EngineRunning());
  // No step runs after StartEngine, so the engine speed has to be at idle or above as soon as the
  // call returns.
  EXPECT_GE(boosted.EngineRpm(), boosted.IdleRpm());
}

TEST_F(VehicleTest, AiFollowsItsWaypointsInOrderAndLaps) {
  VehicleRig& rig = AddCar({.aiControlled = true});
  AiPath path;
  // The waypoints form a square with 80 m sides and a target speed of 70; the loop below tolerates
  // an overshoot of less than 5 km/h.
  for (Vec3 p : {Vec3{0, 0, 80}, Vec3{80, 0, 80}, Vec3{80, 0, 0}, Vec3{0, 0, 0}}) path.waypoints.push_back({p, 70});
  rig.SetAiPath(path);
  // Only changes of the index are recorded. One lap therefore reads 0, 1, 2, 3 and 0 again, and a
  // skipped or repeated waypoint would alter the list.
  std::vector<int> visited{rig.AiWaypointIndex()};
  for (int f = 0; f < 60 * 60 && rig.AiLapsCompleted() < 1; ++f) {
    world_->Step(kFrame);
    if (rig.AiWaypointIndex() != visited.back()) visited.push_back(rig.AiWaypointIndex());
    ASSERT_LT(rig.SpeedKmh(), 75);
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(rig.AiLapsCompleted(), 1);

  // A path that does not loop ends at its last waypoint with the car stopped.
  rig.SetAiPath({.waypoints = {{{0, 0, 150}, 80}}, .brakeZones = {}, .loop = false});
  world_->Run(30);
  EXPECT_TRUE(rig.AiFinished());
  EXPECT_LT(Vec3::Distance(rig.gameObject().Position(), {0, 0, 150}), 40);
  // The speed must be exactly 0, so a car that still creeps after finishing its path fails.
  EXPECT_EQ(rig.SpeedKmh(), 0);
}

TEST_F(VehicleTest, AiBrakesBeforeABrakeZoneAndEntersItAtTheZoneSpeed) {
  // A straight road north; the zone starts 400 m out. Brake zones also come from scene objects.
  GameObject& route = world_->CreateObject("Route");
  for (float z : {300.0f, 700.0f}) {
    GameObject& p = world_->CreateObject("Waypoint");
    p.SetParent(&route);
    p.SetPosition({0, 0, z});
    p.AddComponent<VehicleWaypoint>().targetSpeed = 160;
  }
  GameObject& zoneObject = world_->CreateObject("Zone");
  zoneObject.SetPosition({0, 0, 420});
  auto& zone = zoneObject.AddComponent<VehicleBrakeZone>();
  // The centre at z = 420 less the radius of 20 puts the near edge at z = 400, where the entry
  // speed is sampled.
  zone.radius = 20;
  VehicleRig& rig = AddCar({.aiControlled = true});
  // The zone object is not a child of the route, yet it must end up in the path, while the
  // waypoints come from the route's two children.
  rig.SetAiPath(CollectAiPath(route, false));
  ASSERT_EQ(rig.GetAiPath().waypoints.size(), 2u);
  ASSERT_EQ(rig.GetAiPath().brakeZones.size(), 1u);

  // An entry speed of -1 means the edge has not been reached. The loop stops at the first frame
  // past it, or after 40 seconds, in which case the assertion on atEntry fails.
  float fastest = 0, atEntry = -1;
  for (int f = 0; f < 60 * 40 && atEntry < 0; ++f) {
    world_->Step(kFrame);
    fastest = std::max(fastest, rig.SpeedKmh());
    if (rig.gameObject().Position().z >= 400) atEntry = rig.SpeedKmh();
  }
  // The car must have been fast on the way, or a low entry speed would prove nothing about
  // braking.
  EXPECT_GT(fastest, 120);
  ASSERT_GT(atEntry, 0);
  EXPECT_LE(atEntry, 55);
  EXPECT_GE(atEntry, 35);
}

TEST_F(VehicleTest, SameInputsTwiceGiveBitIdenticalCars) {
  struct Snapshot {
    Vec3 position;
    float heading, speed, rpm, boost;
    int gear;
    // The default comparison checks each member exactly, floats included, so the slightest drift
    // between the two runs fails the test.
    bool operator==(const Snapshot&) const = default;
  };
  auto script = [&]() {
    // Replacing the world destroys the previous run and its cars. The snapshots are plain values,
    // so the first list stays valid while the second run is made.
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    world_->CreateScene("Map");
    VehicleRig& player = AddCar({.driveWheels = DriveWheels::All}, {0, 0, 0}, "Player");
    VehicleRig& ai = AddCar({.aiControlled = true}, {10, 0, 0}, "Ai");
    ai.SetAiPath({.waypoints = {{{10, 0, 100}, 120}, {{60, 0, 150}, 60}, {{-40, 0, 60}, 90}},
                  .brakeZones = {{{60, 0, 150}, 15, 40}}});
    std::vector<Snapshot> out;
    for (int f = 0; f < 60 * 20; ++f) {
      // The script mixes inputs over 1200 frames: full throttle before frame 500, boost on frames
      // 201 to 299, braking from 901, and steering that flips every 120 frames, starting at -0.3.
      player.SetInputs({.throttle = f < 500 ? 1.0f : 0.2f,
                        .brake = f > 900 ? 0.6f : 0.0f,
                        .steer = (f / 120) % 2 ? 0.5f : -0.3f,
                        .boost = f > 200 && f < 300 ? 1.0f : 0.0f});
      world_->Step(kFrame);
      for (VehicleRig* r : {&player, &ai})
        out.push_back({r->gameObject().Position(), r->HeadingDegrees(), r->ForwardSpeed(), r->EngineRpm(),
                       r->BoostAmount(), r->Gear()});
    }
    return out;
  };
  auto first = script();
  auto second = script();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  // The last snapshot belongs to the AI car, which starts 10 m from the origin, a squared length
  // of 100. It has to end farther out than that.
  EXPECT_GT(first.back().position.SqrMagnitude(), 100.0f);  // the cars did move
}

TEST_F(VehicleTest, RegistryIsCreatedWhenAbsentAndPointsTheChaseCameraAtThePlayer) {
  // Existing only looks and never creates, whereas Instance below creates the registry on first
  // use and returns the same one afterwards.
  EXPECT_EQ(VehicleRegistry::Existing(), nullptr);
  VehicleRegistry& registry = VehicleRegistry::Instance();
  EXPECT_EQ(registry.gameObject().Name(), "VehicleRegistry");
  EXPECT_EQ(&registry.gameObject().GetScene(), world_->ActiveScene());
  EXPECT_EQ(&VehicleRegistry::Instance(), &registry);
  EXPECT_EQ(world_->FindObjectsOfType<VehicleRegistry>().size(), 1u);

  GameObject& cameraObject = world_->CreateObject("Main Camera");
  ChaseCamera& camera = cameraObject.AddComponent<ChaseCamera>();
  VehicleRig& rig = AddCar({}, {5, 0, 5});
  rig.gameObject().SetRotation(Quat::Yaw(90));  // facing +x
  registry.RegisterPlayerVehicle(&rig);
  EXPECT_EQ(registry.ActivePlayerVehicle(), &rig);
  EXPECT_EQ(registry.ActivePlayerCamera(), &camera);
  EXPECT_EQ(camera.Target(), &rig.gameObject());
  EXPECT_EQ(registry.ActiveMainCamera(), &cameraObject);

  world_->Step(kFrame);
  Vec3 p = cameraObject.Position();
  // The car faces +x, so behind it means a smaller x. One step must bring the camera within a
  // millimetre of its place, with no gradual approach from where it was created.
  EXPECT_NEAR(p.x, 5 - camera.Def().distance, 1e-3);
  EXPECT_NEAR(p.y, camera.Def().height, 1e-3);
  EXPECT_NEAR(p.z, 5, 1e-3);
  EXPECT_NEAR(cameraObject.Rotation().YawDegrees(), 90, 0.5);

  // A target set by the game wins; a destroyed target falls back to the player vehicle.
  GameObject& other = world_->CreateObject("Other");
  camera.SetTarget(&other);
  EXPECT_EQ(camera.FollowedObject(), &other);
  world_->Destroy(other);
  world_->Step(kFrame);
  EXPECT_EQ(camera.FollowedObject(), &rig.gameObject());

  // A registry destroyed with its scene is created again in the next one.
  world_->Scenes().Register("Next", std::make_shared<LambdaSceneTemplate>([](Scene&) {}));
  // Loading destroys the old scene's objects at once, without a step. The registry, camera and rig
  // references above are dead from here on, so the checks go through the static calls.
  world_->LoadScene("Next");
  EXPECT_EQ(VehicleRegistry::Existing(), nullptr);
  EXPECT_EQ(VehicleRegistry::Instance().gameObject().GetScene().Name(), "Next");
}

TEST_F(VehicleTest, ControlModeAndBehaviourPresetsAreWorldWideAndIgnoreUnknownCodes) {
  VehicleKitSettings& kit = VehicleKitSettings::Of(*world_);
  EXPECT_EQ(&VehicleKitSettings::Of(*world_), &kit);
  for (int code : {0, 1, 2, 3}) {
    EXPECT_TRUE(kit.SetControlMode(code));
    EXPECT_EQ(static_cast<int>(kit.controlMode), code);
  }
  EXPECT_FALSE(kit.SetControlMode(4));
  EXPECT_FALSE(kit.SetControlMode(-1));
  // Joystick is code 3, the last one accepted; the refused codes 4 and -1 must leave it in place.
  EXPECT_EQ(kit.controlMode, ControlMode::Joystick);

  VehicleRig& a = AddCar({.behaviour = {.name = "Own"}});
  EXPECT_EQ(a.Behaviour().name, "Own");
  // A selected preset overrides a rig's own behaviour, both for rigs that already exist and for
  // those created later.
  EXPECT_TRUE(kit.SelectBehaviour(1));
  VehicleRig& b = AddCar({}, {20, 0, 0});
  EXPECT_EQ(a.Behaviour().name, kit.behaviours[1].name);
  // Comparing addresses shows that both rigs read one shared preset and not copies of it.
  EXPECT_EQ(&a.Behaviour(), &b.Behaviour());
  EXPECT_FALSE(kit.SelectBehaviour(99));
  EXPECT_EQ(kit.selectedBehaviour, 1);
}

TEST_F(VehicleTest, TwoWorldsKeepTheirOwnControlModeAndBehaviour) {
  World other(std::make_unique<MemoryPrefStore>());
  other.CreateScene("Map");
  GameObject& o = other.CreateObject("Other");
  VehicleRig& elsewhere = o.AddComponent<VehicleRig>(VehicleRigDef{.behaviour = {.name = "Own"}});
  VehicleRig& here = AddCar({.behaviour = {.name = "Own"}});

  // Both worlds are alive at the same time, so settings kept in a global would leak from this kit
  // into the other world's checks.
  VehicleKitSettings& kit = VehicleKitSettings::Of(*world_);
  kit.SetControlMode(3);
  kit.SelectBehaviour(2);
  VehicleKitSettings& otherKit = VehicleKitSettings::Of(other);
  EXPECT_EQ(otherKit.controlMode, ControlMode::TouchButtons);
  EXPECT_EQ(otherKit.PresetInEffect(), nullptr);
  EXPECT_EQ(here.Behaviour().name, kit.behaviours[2].name);
  EXPECT_EQ(elsewhere.Behaviour().name, "Own");

  // The same check in the other direction: a change in the second world must not reach the first.
  otherKit.SetControlMode(1);
  EXPECT_EQ(kit.controlMode, ControlMode::Joystick);
}

}  // namespace
}  // namespace slammed
