// The workshop controller: every control changes the live car and stores at once; skins, unlocks, buttons, engine test.
#include "workshop/oficina.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/admob_ads.h"
#include "kit/ad_settings.h"
#include "platform/ads/ad_network.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"
#include "platform/ui/ui_input.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"
#include "workshop/workshop_fixture.h"

namespace slammed {
namespace {

using testing::StoreSnapshot;
using testing::WorkshopTest;

// Calls the workshop's handlers by name or through sliders and compares the places that must agree
// afterwards: the live car, its record, the workshop's widgets and the stored preferences. Keys
// for tuning end in the car number and the skin number, so roda_carro3_0 belongs to car 3 with
// skin 0. Skin tests depend on call order, because auxNumSkin remembers the last unlocked skin
// shown and VoltarSkins goes back to it. Delays such as the button refresh, the advert and the
// start-up's shutdown are reached by running the world's clock.
bool Visivel(const Ref<GameObject>& o) { return o->ActiveSelf(); }

TEST_F(WorkshopTest, SlidersChangeTheLiveCarAndStoreUnderTheCurrentCarAndTheSaveCarsSkin) {
  // The save controller's car (number 7, skin 2) is not the current car (number 3): values go
  // under 3 with skin 2, and only the front camber reaches the save controller's car.
  Carro& doSave = AddCar(7, [](Carro& c) { c.carroSkin.numSkin = 2; });
  Carro& atual = AddCar(3);
  save->carro = &doSave;
  world.Step(0);
  // The whole test rests on the two cars being different ones. If the save controller's car were
  // also the current one, the checks could not tell which car a handler used.
  ASSERT_EQ(Carro::Instance().get(), &atual);
  VehicleRig& rigAtual = *atual.carro.rigCarScript;
  VehicleRig& rigDoSave = *doSave.carro.rigCarScript;

  struct Case {
    const char* handler;
    // The values differ from case to case, so a handler that writes its neighbour's property or
    // key is caught.
    float min, max, v;
    const char* key;
    std::function<float()> live;
  };
  // The keys are spelled out, not built, because their pattern is uneven: TalaRoda_3_2 has an
  // underscore before the car number and TamanhoAroRodaCarro3_2 has none. Changing a spelling
  // would orphan values already stored.
  const Case cases[] = {
      {"TamanhoAroCarro", 0, 1, 0.7f, "TamanhoAroRodaCarro3_2", [&] { return Holder(atual.rodas.RR).GetFloat("aro"); }},
      {"TalaRodaCarro", 0, 1, 0.6f, "TalaRoda_3_2", [&] { return Holder(atual.rodas.FR).GetFloat("tala"); }},
      {"PosicaoRodaCarroFrente", 0, 1, 0.3f, "OffsetRodaDianteira3_2", [&] { return Holder(atual.rodas.FL).GetFloat("fora"); }},
      {"PosicaoRodaCarroTras", 0, 1, 0.8f, "OffsetRodaTraseira3_2", [&] { return Holder(atual.rodas.RR).GetFloat("fora"); }},
      {"SetFrontSuspension", 0, 1, 0.15f, "FrontSuspensionsDistance_3_2", [&] { return rigAtual.Wheel(1).suspensionDistance; }},
      {"SetRearSuspension", 0, 1, 0.25f, "RearSuspensionsDistance_3_2", [&] { return rigAtual.Wheel(3).suspensionDistance; }},
      {"SetFrontCambers", -10, 10, -4.5f, "FrontCamber_3_2", [&] { return rigDoSave.Wheel(0).camber; }},
      {"SetRearCambers", -10, 10, 3, "RearCamber_3_2", [&] { return rigAtual.Wheel(2).camber; }},
      {"MudarSmoothnesCorCarro", 0, 1, 0.45f, "CorCarro_Glossines3_2", [&] { return BodyPaint(atual).GetFloat("_Glossiness"); }},
      {"MudarMetalicCorCarro", 0, 1, 0.55f, "CorCarro_Metallic3_2", [&] { return BodyPaint(atual).GetFloat("_Metallic"); }},
      {"MudarSmoothnes", 0, 1, 0.65f, "CorRoda_Glossiness3_2", [&] { return WheelPaint(atual, 3).GetFloat("_Glossiness"); }},
      {"MudarMetalicRoda", 0, 1, 0.75f, "CorRoda_Metallic3_2", [&] { return WheelPaint(atual, 3).GetFloat("_Metallic"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    AddSlider(c.handler, c.min, c.max);
    // The slider is named after its handler, so this path runs the same handler as the widget
    // would. Live value and stored value are both checked right after it, with no separate save
    // step.
    ASSERT_TRUE(SetSlider(world, std::string("UI/") + c.handler, c.v));
    EXPECT_FLOAT_EQ(c.live(), c.v);
    EXPECT_FLOAT_EQ(StoredFloat(c.key), c.v);
  }
  // The offsets stay on their own axle; the front camber left the current car's rig alone.
  EXPECT_FLOAT_EQ(Holder(atual.rodas.RL).GetFloat("fora"), 0.8f);
  EXPECT_FLOAT_EQ(Holder(atual.rodas.FR).GetFloat("fora"), 0.3f);
  EXPECT_FLOAT_EQ(rigAtual.Wheel(0).camber, 0);
  EXPECT_FLOAT_EQ(rigDoSave.Wheel(1).camber, -4.5f);
  // The rig handlers change only the rig: the record keeps the start-up's values.
  EXPECT_FLOAT_EQ(atual.rodas.valorSuspensaoFrente, 0.4f);
  // The paint handlers do update the record: 0.45 and 0.75 are the values set above. The front
  // suspension's record stayed at 0.4 although the rig went to 0.15.
  EXPECT_FLOAT_EQ(atual.carro.corCarro_Glossiness, 0.45f);
  EXPECT_FLOAT_EQ(atual.rodas.corRoda_Metallic, 0.75f);
}

TEST_F(WorkshopTest, SelectorsApplyTheItemAndStoreIt) {
  Carro& c = StartMenuCar(3);
  Call("MudarRoda", 3);
  // All four wheels are checked for the new model being shown and the first one hidden, as a
  // selector must do both.
  for (const Ref<GameObject>* w : {&c.rodas.FL, &c.rodas.FR, &c.rodas.RL, &c.rodas.RR}) {
    EXPECT_TRUE((*w)->Child(0).Child(3).ActiveSelf());
    EXPECT_FALSE((*w)->Child(0).Child(0).ActiveSelf());
  }
  EXPECT_EQ(StoredInt("roda_carro3_0"), 3);
  // The newly shown models wear the wheel paint.
  EXPECT_EQ(WheelPaint(c, 2).GetColor(), c.rodas.corRoda);

  Call("TamanhoRodaCarro", 12);
  // Tyre code 12 has to change the visible scale and the physics radius together, or the wheel
  // would look a different size from the one it rolls on.
  EXPECT_FLOAT_EQ(c.rodas.RL->Child(0).LocalScale().x, 1.5f);
  EXPECT_FLOAT_EQ(c.carro.rigCarScript->Wheel(2).radius, 0.604f);
  EXPECT_EQ(StoredInt("TamanhoRoda3_0"), 12);

  Call("MudarRoncoCarro", 2);
  EXPECT_TRUE(c.ronco.roncos->Child(2).ActiveSelf());
  EXPECT_FALSE(c.ronco.roncos->Child(0).ActiveSelf());
  EXPECT_EQ(StoredInt("RoncoCarro3_0"), 2);
}

TEST_F(WorkshopTest, DriveTypeShowsItsLabelAndOtherNumbersDoNothingAtAll) {
  Carro& c = StartMenuCar(3, [](Carro& r) { r.carro.numTracao = 2; });
  // Entering shows the car's own drive type, before any change.
  Call("EntrarOficina");
  EXPECT_EQ(oficina->tipoTracao->text, "RWD");
  struct Case {
    int num;
    const char* label;
    DriveWheels drive;
  };
  for (const Case& k : {Case{1, "FWD", DriveWheels::Front}, Case{2, "RWD", DriveWheels::Rear},
                        Case{3, "4X4", DriveWheels::All}}) {
    // Label, rig and store must change in one call. The loop ends on 3, which is the state the
    // invalid numbers below have to preserve.
    Call("SetTracao", k.num);
    EXPECT_EQ(oficina->tipoTracao->text, k.label);
    EXPECT_EQ(c.carro.rigCarScript->GetDriveWheels(), k.drive);
    EXPECT_EQ(StoredInt("TracaoCarro3_0"), k.num);
  }
  // The whole store is compared, so a write under an unexpected key would show up as well. 0 and 4
  // are the numbers just outside the valid range of 1 to 3.
  const auto before = StoreSnapshot(world.Prefs());
  for (int num : {0, 4}) {
    Call("SetTracao", num);
    EXPECT_EQ(oficina->tipoTracao->text, "4X4");
    EXPECT_EQ(c.carro.numTracao, 3);
    EXPECT_EQ(c.carro.rigCarScript->GetDriveWheels(), DriveWheels::All);
  }
  EXPECT_EQ(StoreSnapshot(world.Prefs()), before);
}

TEST_F(WorkshopTest, TurboSwitchShowsTheWhistleAndANewNoteFollowsTheStoredFlag) {
  Carro& c = StartMenuCar(3);
  // Child n of this object is exhaust note n, and that note's own child 0 is its turbo whistle.
  GameObject& notas = *c.ronco.roncos;
  Call("InstalarTurbo", true);
  EXPECT_TRUE(notas.Child(0).Child(0).ActiveSelf());
  EXPECT_EQ(StoredInt("TurboCarro3_0"), 1);
  Call("InstalarTurbo", false);
  EXPECT_FALSE(notas.Child(0).Child(0).ActiveSelf());
  EXPECT_EQ(StoredInt("TurboCarro3_0"), 0);
  // Note 2's whistle was never touched (shown); choosing that note reads the stored flag.
  ASSERT_TRUE(notas.Child(2).Child(0).ActiveSelf());
  Call("MudarRoncoCarro", 2);
  EXPECT_FALSE(notas.Child(2).Child(0).ActiveSelf());
}

TEST_F(WorkshopTest, NeonSwitchStoresLightsAndSwapsTheButtons) {
  Carro& c = StartMenuCar(3);
  // The second pass repeats the installation on a car that already has neon. Nothing may flip
  // back, so the handler has to set states and not toggle them.
  for (int vez = 0; vez < 2; ++vez) {
    Call("InstalarNeon", true);
    EXPECT_EQ(StoredInt("Neoncarro3_0"), 1);
    EXPECT_TRUE(c.neonCarro.neonCarroInstalado);
    EXPECT_TRUE(c.neonCarro.neon->Enabled());
    // The neon light and the shadow projector exclude each other: one is on exactly when the other
    // is off, here and after the removal below.
    EXPECT_FALSE(c.sombra.projetorSombra->Enabled());
    EXPECT_FALSE(Visivel(oficina->bntInstalarNeon));
    EXPECT_TRUE(Visivel(oficina->bntRemoverNeon));
  }
  Call("InstalarNeon", false);
  EXPECT_EQ(StoredInt("Neoncarro3_0"), 0);
  EXPECT_FALSE(c.neonCarro.neonCarroInstalado);
  EXPECT_FALSE(c.neonCarro.neon->Enabled());
  EXPECT_TRUE(c.sombra.projetorSombra->Enabled());
  EXPECT_TRUE(Visivel(oficina->bntInstalarNeon));
  EXPECT_FALSE(Visivel(oficina->bntRemoverNeon));
}

TEST_F(WorkshopTest, ALockedSkinIsTriedOnAndVoltarSkinsReturnsToTheLastUnlockedOne) {
  Carro& c = StartMenuCar(3);
  Call("EntrarOficina");
  AddSlider("SetFrontSuspension");
  // Skin 0 gets its own suspension and wheel first. Without values that differ from the defaults,
  // the switch to another skin and back would prove nothing.
  ASSERT_TRUE(SetSlider(world, "UI/SetFrontSuspension", 0.2f));
  Call("MudarRoda", 3);
  VehicleRig& rig = *c.carro.rigCarScript;

  Call("MostrarSkin", 1);  // locked: no price stored
  EXPECT_TRUE(Visivel(oficina->bntLiberarSkin));
  EXPECT_EQ(c.carroSkin.numSkin, 1);
  EXPECT_EQ(StoredInt("skinCarro3"), -999);  // tried on, not chosen: a restart finds the last unlocked one
  EXPECT_EQ(BodyPaint(c).MainTexture().name, "Skin1");
  // Nothing is stored for skin 1: its defaults, not skin 0's tuning.
  EXPECT_FLOAT_EQ(rig.Wheel(0).suspensionDistance, 0.4f);
  EXPECT_EQ(c.rodas.rodaSelecionada, 0);
  EXPECT_TRUE(c.rodas.FL->Child(0).Child(0).ActiveSelf());
  // Trying on a locked skin leaves the return target where it was, at skin 0.
  EXPECT_EQ(oficina->auxNumSkin, 0);

  Call("VoltarSkins");
  EXPECT_EQ(c.carroSkin.numSkin, 0);
  EXPECT_EQ(StoredInt("skinCarro3"), 0);
  EXPECT_FALSE(Visivel(oficina->bntLiberarSkin));
  // Returning reloads what was stored for skin 0: suspension 0.2 and wheel 3 replace the defaults
  // 0.4 and 0 that skin 1 was showing.
  EXPECT_FLOAT_EQ(rig.Wheel(0).suspensionDistance, 0.2f);
  EXPECT_EQ(c.rodas.rodaSelecionada, 3);
  EXPECT_TRUE(BodyPaint(c).MainTexture().name.empty());

  // An unlocked skin shown since entry becomes the one to return to.
  save->SetPrecoSkinCarro(3, 2, 0);
  Call("MostrarSkin", 2);
  EXPECT_FALSE(Visivel(oficina->bntLiberarSkin));
  EXPECT_EQ(oficina->auxNumSkin, 2);
  // Locked again after an unlocked skin: auxNumSkin went from 0 to 2 with the previous call and
  // must stay 2 now, so VoltarSkins ends on skin 2 and not on the skin worn at entry.
  Call("MostrarSkin", 1);
  EXPECT_TRUE(Visivel(oficina->bntLiberarSkin));
  Call("VoltarSkins");
  EXPECT_EQ(c.carroSkin.numSkin, 2);
  EXPECT_EQ(StoredInt("skinCarro3"), 2);
  EXPECT_EQ(BodyPaint(c).MainTexture().name, "Skin2");
  EXPECT_FALSE(Visivel(oficina->bntLiberarSkin));
}

// Adds a test advert network to the workshop world. As a member of the derived class it is built
// after the base fixture's world and destroyed before it, so its reference to the world stays
// valid.
class WorkshopAdsTest : public WorkshopTest {
 protected:
  AdNetwork network{world, testing::TestAdSettings()};
};

TEST_F(WorkshopAdsTest, TheSkinGamePlayRewardUnlocksTheSkinOnTheCar) {
  Carro& c = StartMenuCar(3);
  // Called for its effect only; the returned object is not needed. It has to come before the run
  // below, which gives the video time to load.
  AdmobAds::Instance();
  world.Run(1.5);  // the rewarded video loads
  Call("EntrarOficina");
  Call("MostrarSkin", 2);
  ASSERT_TRUE(Visivel(oficina->bntLiberarSkin));

  Call("LiberarSkinCarro");
  EXPECT_EQ(world.Prefs().GetString("tipoAds", ""), "skinGamePlay");
  // Price 1 means locked and 0 means unlocked. Asking for the video stores the kind of reward at
  // once, but the price may not move until the reward arrives.
  EXPECT_EQ(save->GetPrecoSkinCarro(3, 2), 1);  // nothing before the reward
  world.Run(5.5);

  // The default of -1 keeps a missing entry from passing as unlocked.
  EXPECT_EQ(world.Prefs().GetInt("carro_3_Skin_2", -1), 0);
  EXPECT_FALSE(Visivel(oficina->bntLiberarSkin));
  EXPECT_EQ(oficina->auxNumSkin, 2);
  // The reward also moved the return target to 2, so going back keeps the newly unlocked skin on
  // the car.
  Call("VoltarSkins");
  EXPECT_EQ(c.carroSkin.numSkin, 2);
}

TEST_F(WorkshopAdsTest, WithoutALoadedVideoTheSkinStaysLocked) {
  StartMenuCar(3);
  AdmobAds::Instance();
  Call("MostrarSkin", 1);
  Call("LiberarSkinCarro");  // nothing has loaded yet
  // Ten seconds are ample for a video to load, so this also shows that the earlier request is not
  // granted late.
  world.Run(10);
  EXPECT_EQ(save->GetPrecoSkinCarro(3, 1), 1);
  EXPECT_EQ(world.Prefs().GetString("tipoAds", ""), "skinGamePlay");
  EXPECT_TRUE(Visivel(oficina->bntLiberarSkin));
}

TEST_F(WorkshopTest, SkinButtonsFollowTheSkinTexturesAFifthOfASecondAfterEachEnable) {
  Carro& c = StartMenuCar(3);
  struct Case {
    std::size_t textures;
    bool s0, s1, s2;
  };
  // Before each case: skin0 hidden, skin1 and skin2 shown. 4 textures leave them so.
  for (const Case& k : {Case{2, true, true, false}, Case{3, true, true, true}, Case{4, false, true, true}}) {
    SCOPED_TRACE(k.textures);
    // The buttons are reset for each case because the same world runs all three, and the last case
    // expects exactly this starting state.
    oficina->skin0->SetActive(false);
    oficina->skin1->SetActive(true);
    oficina->skin2->SetActive(true);
    c.carroSkin.skinsTextura.resize(k.textures);
    // Switching the object off and on triggers a new enable, which starts the delay again for the
    // changed texture count.
    oficina->gameObject().SetActive(false);
    oficina->gameObject().SetActive(true);
    world.Run(0.1);
    EXPECT_FALSE(Visivel(oficina->skin0));
    EXPECT_TRUE(Visivel(oficina->skin2));
    // 0.1 s was too early for the update; with 0.15 s more the clock is at 0.25 s, past the fifth
    // of a second.
    world.Run(0.15);
    EXPECT_EQ(Visivel(oficina->skin0), k.s0);
    EXPECT_EQ(Visivel(oficina->skin1), k.s1);
    EXPECT_EQ(Visivel(oficina->skin2), k.s2);
  }
}

TEST_F(WorkshopTest, EngineTestPutsEveryNoteOnTheWorkshopPedal) {
  // The fixture's pedal comes first in the scene; the notes must take the workshop's own.
  RevPedal& pedalDaOficina = Make("PedalOficina").AddComponent<RevPedal>(RevPedalDef{.followPointer = false});
  oficina->bntTestarRonco = &pedalDaOficina.gameObject();
  Carro& c = StartMenuCar(3);
  VehicleRig& rig = *c.carro.rigCarScript;
  // The engine is stopped first, so that finding it running later is the work of the engine test.
  rig.KillEngine();
  GameObject& notas = *c.ronco.roncos;

  Call("TestarRoncoMoto", true);
  world.Step(1.0 / 60);  // the shown note's pedal source starts
  EXPECT_TRUE(rig.EngineRunning());
  // Fetches the active source anew each time, because switching the test on or off replaces it.
  auto fonte = [&](int i) { return notas.Child(i).GetComponent<EngineSynth>()->ActiveSource(); };
  for (int i = 0; i < notas.ChildCount(); ++i)
    EXPECT_NE(dynamic_cast<PedalEngineSource*>(fonte(i)), nullptr) << "note " << i;
  EXPECT_EQ(dynamic_cast<PedalEngineSource&>(*fonte(0)).Pedal(), &pedalDaOficina);
  // A note chosen during the test (hidden until now) plays from the workshop's pedal.
  Call("MudarRoncoCarro", 2);
  pedalDaOficina.Hold(true);
  world.Run(0.5);
  // The cast is to a reference, so a note with another kind of source would throw instead of
  // comparing a wrong pointer.
  EXPECT_EQ(dynamic_cast<PedalEngineSource&>(*fonte(2)).Pedal(), &pedalDaOficina);
  EXPECT_GT(notas.Child(2).GetComponent<EngineSynth>()->Rpm(), 2000);

  // The pedal is still held down at this point. Ending the test must nevertheless return the notes
  // to the rig, stop the engine and leave the throttle at 0.
  Call("TestarRoncoMoto", false);
  for (int i = 0; i < notas.ChildCount(); ++i)
    EXPECT_NE(dynamic_cast<RigEngineSource*>(notas.Child(i).GetComponent<EngineSynth>()->ActiveSource()), nullptr);
  EXPECT_FALSE(rig.EngineRunning());
  EXPECT_FLOAT_EQ(rig.Inputs().throttle, 0);
}

TEST_F(WorkshopTest, EnteringKeepsTheWheelsLiveThroughSkinChangesAndLeavingFreezesThem) {
  Carro& c = StartMenuCar(3, [](Carro& r) { r.carroSkin.numSkin = 2; });
  world.Run(10.5);  // the start-up's shutdown has frozen the wheels
  // The wheels must be frozen beforehand, otherwise finding them enabled after entry would not
  // show that entering wakes them.
  ASSERT_FALSE(Holder(c.rodas.FL).Enabled());

  Call("EntrarOficina");
  for (const Ref<GameObject>* w : {&c.rodas.FL, &c.rodas.FR, &c.rodas.RL, &c.rodas.RR}) EXPECT_TRUE(Holder(*w).Enabled());
  EXPECT_TRUE(c.carro.carroDentroOficina);
  // Entering takes the return target from the skin the car wears, here 2, and not from a fixed 0.
  EXPECT_EQ(oficina->auxNumSkin, 2);
  Call("MostrarSkin", 0);
  // Eleven seconds is longer than the 10.5 after which the start-up had frozen the wheels, so a
  // shutdown scheduled by the skin change would have struck by now.
  world.Run(11);  // a skin change inside the workshop schedules no shutdown
  EXPECT_TRUE(Holder(c.rodas.RR).Enabled());

  Call("SairOficina");
  EXPECT_FALSE(Holder(c.rodas.FL).Enabled());
  EXPECT_FALSE(c.carro.carroDentroOficina);

  // Made kinematic by hand, so the handler has a state to undo.
  c.carro.rigidCarro->SetKinematic(true);
  Call("VoltarFisicaCarro");
  EXPECT_FALSE(c.carro.rigidCarro->IsKinematic());
}

TEST_F(WorkshopTest, WithoutACurrentCarAHandlerEndsWithAnErrorAndStoresNothing) {
  // No car has been added in this test. The handlers must throw before their first write, which is
  // why the store is expected to be completely empty at the end.
  EXPECT_THROW(Call("SetTracao", 2), GameError);
  EXPECT_THROW(Call("MostrarSkin", 1), GameError);
  EXPECT_TRUE(StoreSnapshot(world.Prefs()).empty());
}

}  // namespace
}  // namespace slammed
