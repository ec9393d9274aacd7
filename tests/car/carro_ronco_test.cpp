// Engine note and turbo, drive type, neon and its pulse, and the light bar with its flares.
#include <gtest/gtest.h>

#include "car/car_fixture.h"
#include "car/carros_skin_itens.h"
#include "car/lens_flare_giro_flex.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {
namespace {

using testing::CarWorld;
using testing::FullCarParts;

TEST(CarroRonco, OneNotePlaysAtThePlayersVolumeWithTheSavedTurboFlag) {
  CarWorld w;
  w.save().SetVolumeRoncoCarro(0.7f);
  Carro& c = w.StartCar();
  GameObject& roncos = *c.ronco.roncos;
  // The previous note showed its whistle; the new one follows the saved flag (off).
  roncos.Child(0).Child(0).SetActive(true);
  c.MudarRonco(2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(roncos.Child(i).ActiveSelf(), i == 2);
  EXPECT_EQ(roncos.Child(2).GetComponent<EngineSynth>()->MasterVolume(), 0.7f);
  EXPECT_EQ(roncos.Child(2).Child(0).GetComponent<TurboSound>()->MasterVolume(), 0.7f);
  EXPECT_FALSE(roncos.Child(2).Child(0).ActiveSelf());
  EXPECT_FALSE(w.prefs().HasKey("RoncoCarro0_0")) << "the workshop stores the note, not the car";

  w.save().SetPecaBoll(0, w.save().pecaCarro.turbo, true);
  c.MudarRonco(1);
  EXPECT_TRUE(roncos.Child(1).Child(0).ActiveSelf());

  // An index past the notes ends the operation before any note is hidden.
  EXPECT_THROW(c.MudarRonco(3), IndexOutOfRangeError);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(roncos.Child(i).ActiveSelf(), i == 1);

  // Stored, the start-up plays the car's standard note instead, with one warning, and stores it.
  w.save().SetPeca(0, w.save().pecaCarro.ronco, 7);
  c.ronco.roncoInicial = 2;
  CapturingLogSink log;
  w.world().Guard("Init", [&] { c.Init(); });
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(log.CountContaining("ronco.roncoSelecionado"), 1u);
  EXPECT_EQ(c.ronco.roncoSelecionado, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(roncos.Child(i).ActiveSelf(), i == 2);
  EXPECT_EQ(w.prefs().GetInt("TracaoCarro0_0", -1), 0) << "the drive type after it was still applied and stored";
}

TEST(CarroRonco, DriveTypesOneToThreeReachTheRigAndEveryCodeIsStored) {
  CarWorld w;
  Carro& c = w.StartCar([](Carro& r) { r.carro.numTracao = 1; });
  VehicleRig& rig = *c.carro.rigCarScript;
  struct Case {
    int code;
    DriveWheels expected;
  };
  for (const Case& k : {Case{2, DriveWheels::Rear}, Case{3, DriveWheels::All}, Case{0, DriveWheels::All},
                        Case{1, DriveWheels::Front}, Case{4, DriveWheels::Front}}) {
    c.MudarTracao(k.code);
    EXPECT_EQ(rig.GetDriveWheels(), k.expected) << k.code;
    EXPECT_EQ(w.prefs().GetInt("TracaoCarro0_0", -1), k.code);
  }
}

TEST(CarroNeon, TheNeonAndTheShadowNeverShowTogetherAndThePulseIsATriangleWave) {
  CarWorld w;
  Carro& c = w.StartCar();
  Light& neon = *c.neonCarro.neon;
  c.ChangerColorNeonCarro(Color{0, 1, 1, 1});
  c.NeonCarro(true);
  EXPECT_TRUE(neon.Enabled());
  EXPECT_FALSE(c.sombra.projetorSombra->Enabled());
  EXPECT_EQ(neon.GetColor(), (Color{0, 1, 1, 1}));

  c.OscilarNeonCarro();
  World& world = w.world();
  world.Step(0.25);
  EXPECT_FLOAT_EQ(neon.Intensity(), 40);
  world.Step(1.25);  // t = 1.5
  EXPECT_FLOAT_EQ(neon.Intensity(), 60);
  world.Step(0.5);   // t = 2
  EXPECT_FLOAT_EQ(neon.Intensity(), 20);

  // Switching the neon off leaves the pulse set; it shows again with the light.
  c.NeonCarro(false);
  EXPECT_FALSE(neon.Enabled());
  EXPECT_TRUE(c.sombra.projetorSombra->Enabled());
  EXPECT_TRUE(c.neonCarro.oscNeonCarro);
  c.NeonCarro(true);
  world.Step(1);  // t = 3
  EXPECT_FLOAT_EQ(neon.Intensity(), 100);
  c.OscilarNeonCarro();
  world.Step(0.5);
  EXPECT_FLOAT_EQ(neon.Intensity(), 100) << "the pulse off keeps the last intensity";
}

TEST(CarroNeon, AnInstalledNeonIsOnAfterEveryStartUp) {
  CarWorld w;
  w.prefs().SetInt("Neoncarro0_0", 1);
  Carro& c = w.StartCar();
  EXPECT_TRUE(c.neonCarro.neonCarroLigado);
  c.NeonCarro(false);
  c.Init();
  EXPECT_TRUE(c.neonCarro.neon->Enabled());
  EXPECT_FALSE(c.sombra.projetorSombra->Enabled());
}

TEST(LightBar, SkinItemsShowForTheirSkinAndTheButtonFiresTheCurrentCar) {
  CarWorld w;
  FullCarParts parts;
  parts.skinItem = true;
  Carro& police = w.StartCar({}, parts);
  CarrosSkinItens& itens = *police.gameObject().GetComponent<CarrosSkinItens>();
  itens.AtivarItens(2);
  EXPECT_TRUE(itens.skinItem->ActiveSelf());
  itens.AtivarItens(1);
  EXPECT_TRUE(itens.skinItem->ActiveSelf());
  itens.AtivarItens(0);
  EXPECT_FALSE(itens.skinItem->ActiveSelf());
  EXPECT_EQ(itens.AnimatorReturn().get(), police.carroSkin.animatorSkinItem.get());

  // The button fires the current car's light bar, not the one of the car it sits on.
  Carro& other = w.StartCar({}, parts);
  ASSERT_EQ(Carro::Instance().get(), &other);
  itens.GiroFlex();
  EXPECT_TRUE(other.carroSkin.animatorSkinItem->IsTriggerSet("giroflex"));
  EXPECT_FALSE(police.carroSkin.animatorSkinItem->IsTriggerSet("giroflex"));
  // A car without a skin item ignores the trigger.
  Carro& plain = w.StartCar();
  EXPECT_NO_THROW(plain.LigarGiroFlex());
}

TEST(LightBar, FlareBrightnessFollowsTheDistanceToTheActiveMainCamera) {
  CarWorld w;
  World& world = w.world();
  GameObject& cam = world.CreateObject("Main Camera");
  cam.AddComponent<Camera>();
  VehicleRegistry::Instance().SetActiveMainCamera(&cam);
  GameObject& flareObj = world.CreateObject("Flare");
  LensFlare& flare = flareObj.AddComponent<LensFlare>();
  LensFlareGiroFlex& g = flareObj.AddComponent<LensFlareGiroFlex>();
  g.lensFlare = &flare;
  // Past the refresh interval (1/30 s), the next frame refreshes.
  for (float d : {1.98f, 0.5f}) {
    cam.SetPosition({0, 0, d});
    g.refreshTimer = 0.04f;
    world.Step(0.01);
    EXPECT_FLOAT_EQ(flare.Brightness(), 1.98f / d) << d;
    EXPECT_EQ(g.mainCamera.get(), cam.GetComponent<Camera>());
    EXPECT_FLOAT_EQ(g.refreshTimer, 0.01f);
  }
  EXPECT_NEAR(flare.Brightness(), 3.96f, 1e-5);
  // Within the interval nothing is recomputed.
  cam.SetPosition({0, 0, 1});
  world.Step(0.01);
  EXPECT_NEAR(flare.Brightness(), 3.96f, 1e-5);
  // A camera of another name replaces the one held.
  GameObject& cam2 = world.CreateObject("Photo Camera");
  cam2.AddComponent<Camera>();
  cam2.SetPosition({0, 0, 4});
  VehicleRegistry::Instance().SetActiveMainCamera(&cam2);
  g.refreshTimer = 0.04f;
  world.Step(0.01);
  EXPECT_EQ(g.mainCamera.get(), cam2.GetComponent<Camera>());
  EXPECT_FLOAT_EQ(flare.Brightness(), 1.98f / 4);
  // Without any camera the refresh stops for the frame and the timer stays 0.
  g.mainCamera = nullptr;
  VehicleRegistry::Instance().SetActiveMainCamera(nullptr);
  world.Destroy(cam2);
  world.Destroy(cam);
  world.Step(0);
  g.refreshTimer = 0.04f;
  world.Step(0.01);
  EXPECT_EQ(g.refreshTimer, 0.0f);
}

}  // namespace
}  // namespace slammed
