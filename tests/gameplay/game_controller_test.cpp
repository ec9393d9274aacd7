// Tests of the in-game controller: start-up on a map, the neon, ride-height and respawn buttons, and the camera operation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gameplay/camera_print.h"
#include "gameplay/game_controller.h"
#include "gameplay/race_hooks.h"
#include "gameplay/spawn_controller.h"
#include "gameplay_fixture.h"
#include "platform/engine/registry.h"
#include "platform/race/race_tracker.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/chase_camera.h"

namespace slammed::testing {
namespace {

// Loads a small free map, runs the controller's button handlers and checks what they do to the
// spawned car, its rig, the chase camera and the saved preferences. LoadMap must come before Gc()
// and Car() are used, because the controller comes with the scene and the car comes from its
// spawner. Handlers are called by registered name, the way content refers to them; the suspension
// handlers also take the slider as an argument. The last test skips LoadMap and fills the
// components from JSON instead.
class GameControllerTest : public GameplayTest {
 protected:
  GameControllerTest() { AddCar("Carros/Brisa", {.name = "Brisa"}); }

  // A free map with the spawner, the controller, a chase camera and a listener object.
  void LoadMap() {
    AddScene("Mapa", [](Scene& scene) {
      AddSaveController(scene);
      scene.CreateObject("Spawner").AddComponent<SpawnController>().nomeCarros = {"Brisa"};
      scene.CreateObject("Camera").AddComponent<ChaseCamera>();
      GameController& gc = scene.CreateObject("GameController").AddComponent<GameController>();
      gc.fade = &scene.CreateObject("Fade");
      // Starts inactive, so finding it active after the load shows that the controller's start-up
      // turned it on.
      gc.fade->SetActive(false);
      gc.audioListner = &scene.CreateObject("Ouvinte");
    });
    world.LoadScene("Mapa");
    // Gives start-up a frame to run, so the spawned car and its links to the controller and camera
    // are there when a test reads them.
    world.Step(1.0 / 60);
  }

  GameController& Gc() { return *GameController::Instance(); }
  Carro& Car() { return *Carro::Instance(); }
  void Press(const char* handler) { Registry::Global().Call(Gc(), handler, {}); }
};

TEST_F(GameControllerTest, StartShowsTheFadeForThreeSecondsAndRegistersTheSpawnedCar) {
  LoadMap();
  EXPECT_TRUE(Gc().fade->ActiveSelf());
  // The same car has to be known in three places: the controller holds its object, the vehicle
  // registry its rig, and the camera follows its object.
  EXPECT_EQ(Gc().carro.get(), &Car().gameObject());
  EXPECT_EQ(VehicleRegistry::Instance().ActivePlayerVehicle(), Car().carro.rigCarScript.get());
  ChaseCamera& camera = *world.FindObjectOfType<ChaseCamera>();
  EXPECT_EQ(camera.FollowedObject(), &Car().gameObject());
  // The engine notes hear the controller's listener object.
  EXPECT_EQ(Car().ronco.roncos->Child(0).GetComponent<EngineSynth>()->Listener(), Gc().audioListner.get());

  // With the frame already stepped in LoadMap this reaches about 2.92 seconds, just short of
  // three; the next 0.2 goes past it to about 3.12.
  world.Run(2.9);
  EXPECT_TRUE(Gc().fade->ActiveSelf());
  world.Run(0.2);
  EXPECT_FALSE(Gc().fade->ActiveSelf());

  // SetTargetCamera points the camera at a car directly.
  camera.SetTarget(nullptr);
  // The target was cleared just before, so the check cannot pass on a target left from start-up.
  Registry::Global().Call(Car(), "SetTargetCamera", {});
  EXPECT_EQ(camera.Target(), &Car().gameObject());
}

TEST_F(GameControllerTest, NeonButtonTogglesTheLightAndAlwaysEndsThePulse) {
  LoadMap();
  Carro& car = Car();
  ASSERT_FALSE(car.neonCarro.neonCarroLigado);  // not installed

  // Pulse first, with the neon off: the neon button lights it without pulsing.
  Press("LigarDesligarNeonOSC");
  // The pulse flag can be set while the neon is off, which is why the neon button has to clear it
  // even when it is turning the light on.
  EXPECT_TRUE(car.neonCarro.oscNeonCarro);
  Press("LigarDesligarNeonCarro");
  EXPECT_TRUE(car.neonCarro.neonCarroLigado);
  EXPECT_TRUE(car.neonCarro.neon->Enabled());
  // The neon and the shadow projector swap: whenever one is enabled the other is disabled.
  EXPECT_FALSE(car.sombra.projetorSombra->Enabled());
  EXPECT_FALSE(car.neonCarro.oscNeonCarro);

  // Pulsing again, then twice the neon button: back on, pulse off.
  Press("LigarDesligarNeonOSC");
  // The neon is lit at this point, so this press turns it off and brings the shadow back. The
  // pulse flag is read only after the second press, so these lines do not show which of the two
  // cleared it.
  Press("LigarDesligarNeonCarro");
  EXPECT_FALSE(car.neonCarro.neon->Enabled());
  EXPECT_TRUE(car.sombra.projetorSombra->Enabled());
  Press("LigarDesligarNeonCarro");
  EXPECT_TRUE(car.neonCarro.neonCarroLigado);
  EXPECT_TRUE(car.neonCarro.neon->Enabled());
  EXPECT_FALSE(car.neonCarro.oscNeonCarro);
}

TEST_F(GameControllerTest, RideHeightSliderGoesToTheRigClampedAndToTheStoreUnchanged) {
  LoadMap();
  GameObject& ui = world.CreateObject("Slider");
  Slider& slider = ui.AddComponent<Slider>();
  // The range has to include 0, a value below the rig's lower limit, or the clamping would not be
  // exercised.
  slider.SetMinValue(0);
  slider.SetMaxValue(1);
  struct Case {
    const char* handler;
    int firstWheel;
    const char* key;
  };
  // firstWheel and the index after it are taken as the two wheels of one axle, so the loop relies
  // on the wheel constants being adjacent.
  for (Case c : {Case{"SetFrontSuspension", kFrontLeft, "FrontSuspensionsDistance_0_0"},
                 Case{"SetRearSuspension", kRearLeft, "RearSuspensionsDistance_0_0"}}) {
    SCOPED_TRACE(c.handler);
    slider.SetValueWithoutNotify(0);
    // The value was set without notifying, so this call is what applies it. The cast passes the
    // slider as a plain Component pointer.
    Registry::Global().Call(Gc(), c.handler, static_cast<Component*>(&slider));
    const VehicleRig& rig = *Car().carro.rigCarScript;
    // A slider value of 0 reaches the rig as 0.05, its lower limit, while the store keeps the raw
    // 0.
    EXPECT_FLOAT_EQ(rig.Wheel(c.firstWheel).suspensionDistance, 0.05f);
    EXPECT_FLOAT_EQ(rig.Wheel(c.firstWheel + 1).suspensionDistance, 0.05f);
    // The default of -1 makes a missing key fail instead of passing for a stored 0.
    EXPECT_FLOAT_EQ(world.Prefs().GetFloat(c.key, -1), 0.0f);
  }
  // The front slider left the rear wheels alone the first time round.
  slider.SetValueWithoutNotify(0.3f);
  Registry::Global().Call(Gc(), "SetFrontSuspension", static_cast<Component*>(&slider));
  // 0.3 is above the limit and arrives unchanged on the front axle, while the rear keeps the 0.05
  // from the loop.
  EXPECT_FLOAT_EQ(Car().carro.rigCarScript->Wheel(kRearRight).suspensionDistance, 0.05f);
  EXPECT_FLOAT_EQ(Car().carro.rigCarScript->Wheel(kFrontRight).suspensionDistance, 0.3f);
}

TEST_F(GameControllerTest, RespawnOnAMapWithoutARaceDoesNothing) {
  LoadMap();
  GameObject& car = Car().gameObject();
  car.SetPosition({50, 3, 50});
  Press("Respawn");
  world.Step(1.0 / 60);
  // Only x and z are compared, so the step is free to change the car's height.
  EXPECT_EQ(car.Position().x, 50.0f);
  EXPECT_EQ(car.Position().z, 50.0f);
  EXPECT_EQ(car.Layer(), "Carro");
}

// Content sets the gameplay components by their registered names, as a map file does.
TEST_F(GameControllerTest, MapContentSetsTheGameplayComponentsByName) {
  Scene& scene = world.CreateScene("Mapa");
  GameObject& root = scene.CreateObject("Root");
  scene.CreateObject("Fade", &root);
  const Registry& reg = Registry::Global();
  // Turns strings such as "Fade" into objects by looking under root, so Fade has to be created as
  // its child.
  ObjectPathResolver paths(root);
  struct Case {
    const char* type;
    const char* field;
    Json value;
  };
  // A field can be a plain name, a JSON object that sets only the members it lists, or a dotted
  // path to one nested member. A null field checks only that the type is registered and can be
  // added.
  const Case cases[] = {
      {"GameController", "premios", {{"sceneName", "Pista2"}}},
      {"GameController", "colorsCars", Json::array({Json::array({0, 0, 1, 1})})},
      {"GameController", "fade", "Fade"},
      {"SpawnController", "nomeCarros", Json::array({"Brisa", "Tatu"})},
      {"RaceMapHooks", "ResourceFolder", "Custom/"},
      {"CameraPrint", "carro", {{"bntLogo", "Fade"}}},
      {"CameraPrint", "player.joystickRegion", "Fade"},
      {"AtualizarStatistics", "statistics", nullptr},
      {"AudioListnerController", nullptr, nullptr},
      {"StartingRaceCountDown", nullptr, nullptr},
  };
  std::map<std::string, Component*> added;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TypeInfo* info = reg.Find(c.type);
    ASSERT_NE(info, nullptr);
    // A reference into the map, so the component added for a type's first case is reused by later
    // ones: GameController has three cases but is added once.
    Component*& comp = added[c.type];
    if (!comp) comp = &info->add(root);
    if (c.field) reg.SetField(*comp, c.field, c.value, paths);
  }
  const GameController& gc = *root.GetComponent<GameController>();
  EXPECT_EQ(gc.premios.sceneName, "Pista2");
  EXPECT_EQ(gc.colorsCars, (std::vector<Color>{{0, 0, 1, 1}}));
  EXPECT_EQ(gc.fade.get(), root.Find("Fade"));
  // No case sets this field, so 5 is the size the component starts with.
  EXPECT_EQ(gc.carrosOponnents.size(), 5u);
  EXPECT_EQ(root.GetComponent<SpawnController>()->nomeCarros, (std::vector<std::string>{"Brisa", "Tatu"}));
  EXPECT_EQ(root.GetComponent<RaceMapHooks>()->ResourceFolder, "Custom/");
  EXPECT_EQ(root.GetComponent<CameraPrint>()->carro.bntLogo.get(), root.Find("Fade"));
  EXPECT_EQ(root.GetComponent<CameraPrint>()->player.joystickRegion.get(), root.Find("Fade"));
  // These handlers are only looked up, not called: content names them as strings, so a lost
  // registration would not show when compiling.
  for (const char* h : {"SetTargetCamera", "Respawn", "InitIA", "Init", "MudarRodaCarro"})
    EXPECT_NE(reg.Find("Carro")->FindHandler(h), nullptr) << h;
  EXPECT_NE(reg.Find("SpawnController")->FindHandler("SpawnMenu"), nullptr);
  EXPECT_NE(reg.Find("CameraPrint")->FindHandler("AtivarBotoesAoEntrar"), nullptr);
}

}  // namespace
}  // namespace slammed::testing
