// Tests of the reward dispatch: the kind under "tipoAds" picks what an earned reward unlocks.
#include "ads/reward_dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "ads_fixture.h"
#include "platform/core/log.h"
#include "platform/engine/registry.h"

namespace slammed {
namespace {

// Stand-ins for the menu and workshop receivers, bound to their kinds.
struct FakeMenu : Component {
  void LiberarCarroDpsDoAds() { ++carros; }
  void LiberarSkinCarroDpsDoAds() { ++skins; }
  int carros = 0, skins = 0;
};
struct FakeOficina : Component {
  void LiberarSkinCarroDpsDoAds() { ++skins; }
  int skins = 0;
};

class RewardDispatchTest : public AdsTest {
 protected:
  RewardDispatchTest() {
    BindReward("carro", &FakeMenu::LiberarCarroDpsDoAds);
    BindReward("skin", &FakeMenu::LiberarSkinCarroDpsDoAds);
    BindReward("skinGamePlay", &FakeOficina::LiberarSkinCarroDpsDoAds);
    world.CreateScene("Menu");
    AdmobAds::Instance();
    world.Step(1.0 / 60);
    LetAdsLoad();
  }

  // Earns one reward through the network, with `kind` written as a requester writes it.
  void EarnReward(const char* kind) {
    if (kind) world.Prefs().SetString("tipoAds", kind);
    ASSERT_TRUE(network.Rewarded()->IsLoaded());
    WatchRewardedVideo();
    LetAdsLoad();
  }
};

TEST_F(RewardDispatchTest, TheKindPicksTheReceiverAndStaysWritten) {
  FakeMenu& menu = world.CreateObject("MenuController").AddComponent<FakeMenu>();
  FakeOficina& oficina = world.CreateObject("Oficina").AddComponent<FakeOficina>();
  struct Case {
    const char* kind;  // nullptr: never written
    int carros, menuSkins, oficinaSkins;
  };
  const Case cases[] = {{nullptr, 0, 0, 0},   {"carro", 1, 0, 0}, {"skin", 0, 1, 0},
                        {"skinGamePlay", 0, 0, 1}, {"Carro", 0, 0, 0}, {"", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind ? c.kind : "(absent)");
    menu.carros = menu.skins = oficina.skins = 0;
    EarnReward(c.kind);
    EXPECT_EQ(menu.carros, c.carros);
    EXPECT_EQ(menu.skins, c.menuSkins);
    EXPECT_EQ(oficina.skins, c.oficinaSkins);
    if (c.kind) {
      EXPECT_EQ(world.Prefs().GetString("tipoAds", "?"), c.kind);
    }
  }
  // Rewards in a row: one unlock per earned reward.
  menu.carros = 0;
  EarnReward("carro");
  EarnReward(nullptr);
  EXPECT_EQ(menu.carros, 2);
}

TEST_F(RewardDispatchTest, WithoutTheReceiverNothingHappensAndNothingFails) {
  CapturingLogSink log;
  EarnReward("carro");
  EarnReward("skinGamePlay");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_FALSE(DispatchReward(world, "carro"));

  // A hidden menu is not in the loaded scenes' active objects either.
  GameObject& hidden = world.CreateObject("MenuController");
  FakeMenu& menu = hidden.AddComponent<FakeMenu>();
  hidden.SetActive(false);
  EarnReward("carro");
  EXPECT_EQ(menu.carros, 0);
}

// A binding the requesters cannot reach, or one kind for two receivers, fails when it is made.
TEST_F(RewardDispatchTest, BindingsAreCheckedWhenTheyAreMade) {
  EXPECT_NO_THROW(CheckRewardReceivers());
  EXPECT_THROW(BindReward("Carro", &FakeMenu::LiberarCarroDpsDoAds), GameError);
  EXPECT_THROW(BindReward("skinGamePlay", &FakeMenu::LiberarSkinCarroDpsDoAds), GameError);
  // The earlier binding stands.
  FakeOficina& oficina = world.CreateObject("Oficina").AddComponent<FakeOficina>();
  EXPECT_TRUE(DispatchReward(world, "skinGamePlay"));
  EXPECT_EQ(oficina.skins, 1);
}

}  // namespace
}  // namespace slammed
