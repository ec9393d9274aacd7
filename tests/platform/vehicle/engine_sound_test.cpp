// Tests of the engine-sound kit: the pedal's engine speed, switching a note between its sources,
// volumes and the turbo whistle.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
namespace {

constexpr double kFrame = 1.0 / 60;

class EngineSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVehicleTypes();
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    world_->CreateScene("Workshop");
  }
  void TearDown() override { PedalEngineSource::SetPedalLocator({}); }

  // A car with one engine note (rig-driven and pedal-driven sources, the pedal one off) and its whistle.
  struct Car {
    VehicleRig* rig;
    EngineSynth* synth;
    RigEngineSource* rigSource;
    PedalEngineSource* pedalSource;
    TurboSound* turbo;
  };
  Car MakeCar() {
    GameObject& car = world_->CreateObject("Car");
    Car c{};
    c.rig = &car.AddComponent<VehicleRig>();
    GameObject& notes = world_->ActiveScene()->CreateObject("Roncos", &car);
    GameObject& note = world_->ActiveScene()->CreateObject("Ronco0", &notes);
    c.synth = &note.AddComponent<EngineSynth>();
    c.rigSource = &note.AddComponent<RigEngineSource>();
    c.pedalSource = &note.AddComponent<PedalEngineSource>();
    c.pedalSource->SetEnabled(false);
    GameObject& whistle = world_->ActiveScene()->CreateObject("Turbo", &note);
    c.turbo = &whistle.AddComponent<TurboSound>();
    return c;
  }

  std::unique_ptr<World> world_;
};

TEST_F(EngineSoundTest, PedalRevsTowardItsMaximumWhileHeldAndFallsBackToIdle) {
  RevPedal& pedal = world_->CreateObject("Pedal").AddComponent<RevPedal>(RevPedalDef{.followPointer = false});
  world_->Run(0.5);
  EXPECT_EQ(pedal.Rpm(), 800);
  pedal.Hold(true);
  world_->Run(0.5);
  EXPECT_NEAR(pedal.Rpm(), 800 + 6000 * 0.5, 1);
  world_->Run(2);
  EXPECT_EQ(pedal.Rpm(), 7000);
  pedal.Hold(false);
  world_->Run(0.5);
  EXPECT_NEAR(pedal.Rpm(), 7000 - 4000 * 0.5, 1);
  world_->Run(2);
  EXPECT_EQ(pedal.Rpm(), 800);

  // A pedal that follows the pointer revs while the pointer is held.
  RevPedal& touch = world_->CreateObject("Touch").AddComponent<RevPedal>();
  world_->Input().pointerHeld = true;
  world_->Run(0.5);
  EXPECT_NEAR(touch.Rpm(), 3800, 1);
  EXPECT_EQ(pedal.Rpm(), 800);
}

TEST_F(EngineSoundTest, EngineTestSwitchesANoteFromTheRigToThePedalAndBack) {
  GameObject& pedalObject = world_->CreateObject("bntTestarRonco");
  RevPedal& pedal = pedalObject.AddComponent<RevPedal>(RevPedalDef{.followPointer = false});
  world_->CreateObject("Decoy").AddComponent<RevPedal>();
  PedalEngineSource::SetPedalLocator([&] { return &pedal; });
  Car car = MakeCar();
  EXPECT_EQ(car.pedalSource->ExecutionOrder(), 440);
  world_->Run(1);
  EXPECT_EQ(car.synth->ActiveSource(), car.rigSource);
  EXPECT_NEAR(car.synth->Rpm(), car.rig->IdleRpm(), 1);

  // Test on: the pedal source takes the located pedal when it starts.
  car.rigSource->SetEnabled(false);
  car.pedalSource->SetEnabled(true);
  car.rig->KillEngine();
  car.rig->StartEngine();
  pedal.Hold(true);
  world_->Run(2);
  EXPECT_EQ(car.pedalSource->Pedal(), &pedal);
  EXPECT_EQ(car.synth->ActiveSource(), car.pedalSource);
  EXPECT_NEAR(car.synth->Rpm(), 7000, 50);
  EXPECT_NEAR(car.rig->EngineRpm(), car.rig->IdleRpm(), 1);  // the car itself stays at idle
  EXPECT_GT(car.synth->Pitch(), 2);
  EXPECT_GT(car.turbo->Spool(), 0.9f);

  // Test off: the rig drives the note again and the killed engine is silent.
  pedal.Hold(false);
  car.rigSource->SetEnabled(true);
  car.pedalSource->SetEnabled(false);
  car.rig->KillEngine();
  world_->Run(1);
  EXPECT_EQ(car.synth->ActiveSource(), car.rigSource);
  EXPECT_FALSE(car.synth->Running());
  EXPECT_EQ(car.synth->Volume(), 0);
  EXPECT_EQ(car.turbo->BlowOffs(), 1);  // lifting off the spooled turbo
}

// The note keeps its sources between frames: one added later, past the two already there, is
// still found, and a destroyed one is dropped.
TEST_F(EngineSoundTest, ASourceAddedOrDestroyedLaterChangesTheNotesSource) {
  Car car = MakeCar();
  world_->Step(kFrame);
  EXPECT_EQ(car.synth->ActiveSource(), car.rigSource);
  car.rigSource->SetEnabled(false);
  EXPECT_EQ(car.synth->ActiveSource(), nullptr);
  auto& third = car.synth->gameObject().AddComponent<RigEngineSource>();
  EXPECT_EQ(car.synth->ActiveSource(), &third);
  car.rigSource->SetEnabled(true);
  EXPECT_EQ(car.synth->ActiveSource(), car.rigSource);
  world_->Destroy(*car.rigSource);
  world_->Step(kFrame);
  EXPECT_EQ(car.synth->ActiveSource(), &third);
}

// The rig source takes the nearest rig above it as it is when the source starts, whatever
// changed since the source was created.
TEST_F(EngineSoundTest, RigSourceFollowsTheNearestRigAboveItAsItStarts) {
  struct Case {
    const char* name;
    // Changes the car before its first frame; returns the rig the source must follow.
    VehicleRig* (*change)(World&, Car&);
  };
  const Case cases[] = {
      {"unchanged", [](World&, Car& c) { return c.rig; }},
      {"second rig on the car", [](World&, Car& c) {
         c.rig->gameObject().AddComponent<VehicleRig>();
         return c.rig;
       }},
      {"rig destroyed, another after it", [](World& w, Car& c) {
         VehicleRig* next = &c.rig->gameObject().AddComponent<VehicleRig>();
         w.Destroy(*c.rig);
         return next;
       }},
      {"rig on the note itself", [](World&, Car& c) { return &c.synth->gameObject().AddComponent<VehicleRig>(); }},
      {"nearer rig", [](World&, Car& c) {
         return &c.synth->gameObject().Parent()->AddComponent<VehicleRig>();
       }},
      {"moved to another car", [](World& w, Car& c) {
         GameObject& other = w.CreateObject("Other");
         VehicleRig* rig = &other.AddComponent<VehicleRig>();
         c.synth->gameObject().SetParent(&other);
         return rig;
       }},
      {"moved off the car", [](World&, Car& c) {
         c.synth->gameObject().SetParent(nullptr);
         return static_cast<VehicleRig*>(nullptr);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    Car car = MakeCar();
    VehicleRig* expected = k.change(*world_, car);
    world_->Step(kFrame);
    EXPECT_EQ(car.rigSource->Rig(), expected);
  }
}

TEST_F(EngineSoundTest, MasterVolumesScaleWhatTheMixerPlays) {
  Car car = MakeCar();
  car.synth->SetMasterVolume(0.405f);
  car.turbo->SetMasterVolume(0.405f);
  car.rig->SetThrottle(1);
  world_->Run(3);
  EXPECT_GT(car.synth->Volume(), 0.3f);
  EXPECT_LE(car.synth->Volume(), 0.405f);
  EXPECT_NEAR(car.synth->Rpm(), car.rig->EngineRpm(), 400);
  EXPECT_GT(car.turbo->Volume(), 0.2f);
  EXPECT_LE(car.turbo->Volume(), 0.405f);

  car.synth->SetMasterVolume(0);
  car.turbo->SetMasterVolume(0);
  world_->Step(kFrame);
  EXPECT_EQ(car.synth->Volume(), 0);
  EXPECT_EQ(car.turbo->Volume(), 0);
  car.synth->SetMasterVolume(1.5f);
  EXPECT_EQ(car.synth->MasterVolume(), 1);

  // A listener set in the scene: the note fades with the distance beyond 5 m.
  GameObject& listener = world_->CreateObject("Listener");
  listener.AddComponent<EngineSoundListener>();
  Car far = MakeCar();
  listener.SetPosition(far.synth->gameObject().Position() + Vec3{0, 0, -20});
  world_->Step(kFrame);
  EXPECT_EQ(far.synth->Listener(), &listener);
  EXPECT_NEAR(far.synth->Attenuation(), 0.25f, 0.02f);
}

}  // namespace
}  // namespace slammed
