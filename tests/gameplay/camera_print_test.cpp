// Tests of photo mode: both interface sets, the banner, and the enter/leave-car buttons.
#include <gtest/gtest.h>

#include <vector>

#include "ads/admob_ads.h"
#include "gameplay/camera_print.h"
#include "gameplay_fixture.h"
#include "platform/engine/registry.h"

namespace slammed::testing {
namespace {

// Runs photo mode's toggles by the handler names they are registered under and checks which
// interface objects are active afterwards. Tests call LoadMap first, because it creates the
// objects and wires the references that are read through Cp(). A handler that is renamed or left
// unregistered breaks these tests too, since Press looks it up in the registry instead of calling
// it in C++. Driving and OnFoot list the objects that hide and show together; the logos stay out
// of both lists because they change the opposite way.
class CameraPrintTest : public GameplayTest {
 protected:
  // Every interface object shown, both logo marks hidden.
  void LoadMap() {
    AddScene("Mapa", [](Scene& scene) {
      CameraPrint& cp = scene.CreateObject("CameraPrint").AddComponent<CameraPrint>();
      // Active by default; the two logos pass false, so the map starts in the interface-shown
      // state that the first toggle expects to leave.
      auto obj = [&](const char* name, bool active = true) {
        GameObject& o = scene.CreateObject(name);
        o.SetActive(active);
        return Ref<GameObject>(&o);
      };
      cp.carro = {.dashboard = obj("Dashboard"), .controllerButtons = obj("Controles"), .bntPrint = obj("Print"),
                  .bntLogo = obj("Logo", false), .canvasGeral = obj("Geral"), .canvasLocaisMapa = obj("Locais")};
      cp.player = {.canvasGeral = obj("PGeral"), .canvasLocaisMapa = obj("PLocais"), .bntPrint = obj("PPrint"),
                   .bntLogo = obj("PLogo", false), .cams = obj("Cams"), .jumpButtom = obj("Pulo"),
                   .joystickRegion = obj("Joystick")};
    });
    world.LoadScene("Mapa");
    world.Step(1.0 / 60);
  }

  CameraPrint& Cp() { return *CameraPrint::Instance(); }
  void Press(const char* handler) { Registry::Global().Call(Cp(), handler, {}); }

  std::vector<GameObject*> Driving() {
    auto& c = Cp().carro;
    return {c.dashboard.get(), c.controllerButtons.get(), c.bntPrint.get(), c.canvasGeral.get(), c.canvasLocaisMapa.get()};
  }
  std::vector<GameObject*> OnFoot() {
    auto& p = Cp().player;
    return {p.canvasGeral.get(), p.canvasLocaisMapa.get(), p.bntPrint.get(), p.cams.get(), p.jumpButtom.get(),
            p.joystickRegion.get()};
  }
  // Reads each object's own active flag, so a hidden parent would not count as hiding it.
  static void ExpectShown(const std::vector<GameObject*>& objects, bool shown) {
    for (GameObject* o : objects) EXPECT_EQ(o->ActiveSelf(), shown) << o->Name();
  }
};

TEST_F(CameraPrintTest, TwoTogglesRestoreEveryObjectAndTheBanner) {
  LoadMap();
  // Asking for the instance is what brings the ad service into the world; LoadMap alone does not.
  AdmobAds& ads = AdmobAds::Instance();
  world.Run(1.5);  // the banner loads and shows
  ASSERT_TRUE(ads.mBannerAd && ads.mBannerAd->IsVisible());

  struct Case {
    const char* handler;
    std::vector<GameObject*> set;
    GameObject* logo;
  };
  // Built after LoadMap because the cases hold pointers to that map's objects. Each case presses
  // its handler twice, so the next one starts with the interface shown again.
  for (const Case& c : {Case{"EsconderMostrarUI", Driving(), Cp().carro.bntLogo.get()},
                        Case{"EsconderMostrarUIPlayer", OnFoot(), Cp().player.bntLogo.get()}}) {
    SCOPED_TRACE(c.handler);
    Press(c.handler);
    ExpectShown(c.set, false);
    EXPECT_TRUE(c.logo->ActiveSelf());
    EXPECT_FALSE(ads.mBannerAd->IsVisible());
    EXPECT_TRUE(Cp().EscondendoUI());
    Press(c.handler);
    ExpectShown(c.set, true);
    EXPECT_FALSE(c.logo->ActiveSelf());
    EXPECT_TRUE(ads.mBannerAd->IsVisible());
    EXPECT_FALSE(Cp().EscondendoUI());
  }
  // One flag for both sets: the driving set hidden, then the on-foot toggle shows (its own set).
  Press("EsconderMostrarUI");
  Press("EsconderMostrarUIPlayer");
  EXPECT_FALSE(Cp().EscondendoUI());
  ExpectShown(OnFoot(), true);
  ExpectShown(Driving(), false);
  // The banner follows the shared flag, not the objects: it is back although the driving set is
  // still hidden.
  EXPECT_TRUE(ads.mBannerAd->IsVisible());
}

TEST_F(CameraPrintTest, WithoutABannerTheInterfaceStillToggles) {
  LoadMap();  // no ad service at all
  Press("EsconderMostrarUI");
  ExpectShown(Driving(), false);
  EXPECT_TRUE(Cp().carro.bntLogo->ActiveSelf());
  Press("EsconderMostrarUI");
  ExpectShown(Driving(), true);
  EXPECT_FALSE(Cp().carro.bntLogo->ActiveSelf());
  EXPECT_EQ(world.FindObjectOfType<AdmobAds>(), nullptr);  // photo mode never starts the ad service

  // A service whose banner has not loaded yet: the same.
  AdmobAds& ads = AdmobAds::Instance();
  // One frame is far shorter than the 1.5 seconds the banner test waits, and the assert below
  // confirms that no banner is visible yet.
  world.Step(1.0 / 60);
  ASSERT_FALSE(ads.mBannerAd && ads.mBannerAd->IsVisible());
  Press("EsconderMostrarUI");
  ExpectShown(Driving(), false);
  Press("EsconderMostrarUI");
  ExpectShown(Driving(), true);
}

TEST_F(CameraPrintTest, EnteringAndLeavingTheCarLeaveTheLogoAndTheFlagAlone) {
  LoadMap();
  for (bool photo : {false, true}) {
    SCOPED_TRACE(photo ? "in photo mode" : "interface shown");
    if (photo) Press("EsconderMostrarUI");
    // Read after the optional toggle, so the expected value is false in the first pass and true in
    // the second.
    const bool logo = Cp().carro.bntLogo->ActiveSelf();
    Press("DesativarBotoesAoEntrarNoCarro");
    ExpectShown(Driving(), false);
    EXPECT_EQ(Cp().carro.bntLogo->ActiveSelf(), logo);
    EXPECT_EQ(Cp().EscondendoUI(), photo);
    // In the photo pass this shows the driving objects while the flag stays set, so the flag is no
    // record of what is on screen.
    Press("AtivarBotoesAoEntrar");
    ExpectShown(Driving(), true);
    EXPECT_EQ(Cp().carro.bntLogo->ActiveSelf(), logo);
    EXPECT_EQ(Cp().EscondendoUI(), photo);
  }
}

}  // namespace
}  // namespace slammed::testing
