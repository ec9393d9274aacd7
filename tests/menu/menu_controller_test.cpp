// Tests of the menu's car side: starting car, choosing, unlocking through the reward, skins and the player name.
#include "menu/menu_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "car/carro.h"
#include "menu_fixture.h"
#include "platform/ui/ui_input.h"

namespace slammed::testing {
namespace {


// What the player sees of the chosen car, plus the store's choice and the car in use.
void ExpectShowing(MenuWorld& w, const Menu& m, int car) {
  EXPECT_EQ(m.ShownCars(), std::vector<int>{car});
  EXPECT_EQ(m.Highlights(), std::vector<int>{car});
  EXPECT_EQ(w.prefs().GetInt("carro", -1), car);
  EXPECT_EQ(m.menu->idCarroSelecionado, car);
  EXPECT_EQ(m.menu->idCarro, car);
  EXPECT_EQ(m.menu->carroScript.get(), &m.Car(car));
  EXPECT_EQ(Carro::Instance().get(), &m.Car(car));
  EXPECT_EQ(m.save->carro.get(), &m.Car(car));
}

class MenuTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts()); }
  CapturingLogSink log;
};

TEST_F(MenuTest, FirstLaunchOnAnEmptyStore) {
  MenuWorld w;
  Menu m = w.Open();
  ExpectShowing(w, m, 0);
  EXPECT_TRUE(m.Shown("Canvas/Editar"));
  EXPECT_FALSE(m.Shown("Canvas/LiberarCarro"));
  EXPECT_EQ(m.menu->playerName->GetText(), "Player");
  EXPECT_FALSE(w.prefs().HasKey("PlayerName"));  // showing the default stores nothing
  EXPECT_EQ(m.menu->appVersion->text, "1.2.3");
  // The display car ran its start-up from the store: tyre size stored under its own number.
  EXPECT_TRUE(w.prefs().HasKey("TamanhoRoda" + std::to_string(OwnNumber(0)) + "_0"));
  // The first track is shown and open.
  EXPECT_EQ(m.menu->indexMapa, 0);
  EXPECT_EQ(m.menu->nomeMapa->text, "Pista Cidade");
  EXPECT_EQ(m.menu->map->sprite.name, "mapa_Cidade");
  EXPECT_EQ(m.menu->backgroundMap->sprite.name, "fundo_Cidade");
  EXPECT_EQ(m.menu->mapNameScene, "Cidade");
  EXPECT_FALSE(m.Shown("Canvas/Pistas/Cadeado"));
  EXPECT_EQ(w.prefs().Find("Mapa Cidade"), std::optional<PrefValue>(0));
  EXPECT_FALSE(m.bar->sliderBar->gameObject().ActiveSelf());
}

TEST_F(MenuTest, TheStoredChoiceOpensOnlyWhenItIsAnUnlockedCar) {
  struct Case {
    int stored;
    bool unlocked;  // its price written as 0
    int opens;
  };
  const Case cases[] = {{2, true, 2}, {2, false, 0}, {7, true, 0}, {-1, true, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << c.stored << (c.unlocked ? " unlocked" : " locked"));
    MenuWorld w;
    w.prefs().SetInt("carro", c.stored);
    if (c.unlocked) w.prefs().SetInt("carro_" + std::to_string(c.stored), 0);
    Menu m = w.Open();
    ExpectShowing(w, m, c.opens);
  }
}

TEST_F(MenuTest, ALockedCarCanBeLookedAtAndLeavingPutsBackTheLastUnlockedOne) {
  MenuWorld w;
  w.prefs().SetInt("carro_1", 0);
  Menu m = w.Open();

  ASSERT_TRUE(Tap(w.world(), "Canvas/ListaCarros/Carro1"));
  ExpectShowing(w, m, 1);
  EXPECT_TRUE(m.Shown("Canvas/Editar"));
  EXPECT_FALSE(m.Shown("Canvas/LiberarCarro"));

  ASSERT_TRUE(Tap(w.world(), "Canvas/ListaCarros/Carro2"));  // locked: shown, stored, not editable
  ExpectShowing(w, m, 2);
  EXPECT_FALSE(m.Shown("Canvas/Editar"));
  EXPECT_TRUE(m.Shown("Canvas/LiberarCarro"));
  EXPECT_EQ(m.menu->idUltimoCarroSelecionado, 1);

  ASSERT_TRUE(Tap(w.world(), "Canvas/Voltar"));
  ExpectShowing(w, m, 1);
  EXPECT_TRUE(m.Shown("Canvas/Editar"));

  // A number outside the list changes nothing.
  EXPECT_THROW(m.menu->SelecionarVeiculo(3), IndexOutOfRangeError);
  EXPECT_THROW(m.menu->SelecionarVeiculo(-1), IndexOutOfRangeError);
  ExpectShowing(w, m, 1);
}

TEST_F(MenuTest, TheCarRewardUnlocksTheChosenCarForGood) {
  MenuWorld w;
  Menu m = w.Open();
  w.StartAds();
  m.menu->SelecionarVeiculo(2);

  // The unlock request through the ad network; the reward dispatch calls LiberarCarroDpsDoAds.
  ASSERT_TRUE(Tap(w.world(), "Canvas/LiberarCarro"));
  EXPECT_EQ(w.prefs().GetString("tipoAds", ""), "carro");
  EXPECT_EQ(w.network().Displayed(AdFormat::RewardedVideo), 1u);
  EXPECT_EQ(w.prefs().GetInt("carro_2", 1), 1);  // nothing changes before the reward
  w.WatchRewardedVideo();

  EXPECT_EQ(w.prefs().Find("carro_2"), std::optional<PrefValue>(0));
  EXPECT_TRUE(m.Shown("Canvas/Editar"));
  EXPECT_FALSE(m.Shown("Canvas/LiberarCarro"));
  m.menu->SelecionarVeiculo(1);  // still locked
  m.menu->VoltarMenuPrincipal();
  ExpectShowing(w, m, 2);
  EXPECT_TRUE(m.Shown("Canvas/Editar"));

  // The next start opens on it.
  Menu again = w.Open();
  ExpectShowing(w, again, 2);
}

TEST_F(MenuTest, TheDirectUnlockAfterTheAd) {
  MenuWorld w;
  Menu m = w.Open();
  m.menu->SelecionarVeiculo(1);
  m.menu->LiberarCarroDpsDoAds();
  EXPECT_EQ(w.prefs().Find("carro_1"), std::optional<PrefValue>(0));
  EXPECT_EQ(m.menu->idUltimoCarroSelecionado, 1);
  EXPECT_TRUE(m.Shown("Canvas/Editar"));
  EXPECT_FALSE(m.Shown("Canvas/LiberarCarro"));
  m.menu->SelecionarVeiculo(2);
  m.menu->VoltarMenuPrincipal();
  ExpectShowing(w, m, 1);
}

TEST_F(MenuTest, SkinsActOnTheCarOnDisplay) {
  MenuWorld w;
  w.prefs().SetInt("carro_1", 0);
  Menu m = w.Open();
  w.StartAds();
  m.menu->SelecionarVeiculo(1);
  Carro& car = m.Car(1);
  const std::string own = std::to_string(OwnNumber(1));

  m.menu->MostrarSkin(1);  // locked skin: tried on, unlock offered, not stored as the choice
  EXPECT_EQ(car.carroSkin.numSkin, 1);
  EXPECT_FALSE(w.prefs().HasKey("skinCarro" + own));
  EXPECT_EQ(Carro::Instance().get(), &car);
  EXPECT_TRUE(m.Shown("Canvas/LiberarSkin"));
  // Its start-up ran for skin 1: the tyre size now exists under the skin-1 key as well.
  EXPECT_TRUE(w.prefs().HasKey("TamanhoRoda" + own + "_1"));

  // The skin reward, dispatched by kind "skin", unlocks the skin shown.
  m.menu->LiberarSkinCarro();
  EXPECT_EQ(w.prefs().GetString("tipoAds", ""), "skin");
  w.WatchRewardedVideo();
  EXPECT_EQ(w.prefs().Find("carro_" + own + "_Skin_1"), std::optional<PrefValue>(0));
  EXPECT_EQ(w.prefs().Find("skinCarro" + own), std::optional<PrefValue>(1));  // unlocked: now the choice
  EXPECT_FALSE(m.Shown("Canvas/LiberarSkin"));
  EXPECT_FALSE(w.prefs().HasKey("carro_1_Skin_1"));  // the car's own number, not its menu index

  m.menu->MostrarSkin(2);
  EXPECT_TRUE(m.Shown("Canvas/LiberarSkin"));
  m.menu->MostrarSkin(1);
  EXPECT_FALSE(m.Shown("Canvas/LiberarSkin"));
  m.menu->MostrarSkin(0);  // own paint is always free
  EXPECT_FALSE(m.Shown("Canvas/LiberarSkin"));
  EXPECT_EQ(m.Car(0).carroSkin.numSkin, 0);  // the other cars are untouched
}

TEST_F(MenuTest, ChoosingAnotherCarHidesTheSkinUnlockAndShowsThatCarsChosenSkin) {
  MenuWorld w;
  w.prefs().SetInt("carro_1", 0);
  const std::string own1 = std::to_string(OwnNumber(1));
  w.prefs().SetInt("carro_" + own1 + "_Skin_1", 0);
  w.prefs().SetInt("skinCarro" + own1, 1);
  Menu m = w.Open();
  m.menu->MostrarSkin(2);  // car 0's skin 2 is locked: tried on, unlock offered
  ASSERT_TRUE(m.Shown("Canvas/LiberarSkin"));
  ASSERT_TRUE(Tap(w.world(), "Canvas/ListaCarros/Carro1"));
  EXPECT_FALSE(m.Shown("Canvas/LiberarSkin"));  // the video would unlock nothing on this car
  EXPECT_EQ(m.Car(1).carroSkin.numSkin, 1);       // its last chosen unlocked skin
  ASSERT_TRUE(Tap(w.world(), "Canvas/Voltar"));
  EXPECT_EQ(m.Car(1).carroSkin.numSkin, 1);
  m.menu->SelecionarVeiculo(0);
  EXPECT_EQ(m.Car(0).carroSkin.numSkin, 0);  // the locked try-on is put back
  EXPECT_FALSE(m.Shown("Canvas/LiberarSkin"));
}

TEST_F(MenuTest, APriceOtherThanZeroIsLockedEverywhere) {
  for (int price : {-1, std::numeric_limits<int>::min(), 2, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(price);
    MenuWorld w;
    w.prefs().SetInt("carro", 2);
    w.prefs().SetInt("carro_2", price);
    Menu m = w.Open();
    ExpectShowing(w, m, 0);  // a locked choice opens on car 0
    m.menu->SelecionarVeiculo(2);
    EXPECT_FALSE(m.Shown("Canvas/Editar"));
    EXPECT_TRUE(m.Shown("Canvas/LiberarCarro"));
    EXPECT_EQ(m.menu->idUltimoCarroSelecionado, 0);
    m.menu->VerificarCompraCarro();
    EXPECT_FALSE(m.Shown("Canvas/Jogar"));
    m.menu->VoltarMenuPrincipal();
    ExpectShowing(w, m, 0);
  }
}

TEST_F(MenuTest, ThePurchaseCheckFollowsTheCarOnDisplay) {
  struct Case {
    int textures;
    bool s0, s1, s2;  // with skin buttons initially hidden, hidden, shown
  };
  const Case cases[] = {{2, true, true, false}, {3, true, true, true}, {4, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.textures << " skin textures");
    MenuWorld w({.skinTextures = c.textures});
    Menu m = w.Open();
    m.Object("Canvas/Skin0").SetActive(false);
    m.Object("Canvas/Skin1").SetActive(false);
    m.Object("Canvas/Skin2").SetActive(true);
    m.menu->VerificarCompraCarro();  // car 0, unlocked
    EXPECT_TRUE(m.Shown("Canvas/Editar"));
    EXPECT_FALSE(m.Shown("Canvas/LiberarCarro"));
    EXPECT_EQ(m.Shown("Canvas/Skin0"), c.s0);
    EXPECT_EQ(m.Shown("Canvas/Skin1"), c.s1);
    EXPECT_EQ(m.Shown("Canvas/Skin2"), c.s2);
    EXPECT_TRUE(m.Shown("Canvas/Jogar"));

    m.menu->SelecionarVeiculo(1);  // locked
    m.menu->VerificarCompraCarro();
    EXPECT_FALSE(m.Shown("Canvas/Jogar"));
    EXPECT_TRUE(m.Shown("Canvas/LiberarCarro"));
    EXPECT_FALSE(m.Shown("Canvas/Skin0"));
    EXPECT_FALSE(m.Shown("Canvas/Skin1"));
    EXPECT_FALSE(m.Shown("Canvas/Skin2"));
  }
}

TEST_F(MenuTest, TheTypedNameIsStoredEvenWhenEmpty) {
  MenuWorld w;
  w.Open();
  ASSERT_TRUE(TypeText(w.world(), "Canvas/Nome", "Ana"));
  EXPECT_EQ(w.prefs().GetString("PlayerName", "?"), "Ana");
  ASSERT_TRUE(TypeText(w.world(), "Canvas/Nome", ""));
  EXPECT_EQ(w.prefs().Find("PlayerName"), std::optional<PrefValue>(std::string()));

  Menu again = w.Open();
  EXPECT_EQ(again.menu->playerName->GetText(), "");
}

TEST_F(MenuTest, BannerButtonsAndQuit) {
  MenuWorld w;
  Menu m = w.Open();
  w.StartAds();
  ASSERT_EQ(w.network().VisibleBannerCount(), 1u);
  Registry::Global().Call(*m.menu, "EsconderBanner", {});
  EXPECT_EQ(w.network().VisibleBannerCount(), 0u);
  Registry::Global().Call(*m.menu, "MostrarBanner", {});
  EXPECT_EQ(w.network().VisibleBannerCount(), 1u);
  EXPECT_FALSE(w.bridge().QuitRequested());
  Registry::Global().Call(*m.menu, "Sair", {});
  EXPECT_TRUE(w.bridge().QuitRequested());
}

TEST_F(MenuTest, ScenesSetTheTracksAsData) {
  RegisterMenuTypes();
  const TypeInfo* type = Registry::Global().Find("MenuController");
  ASSERT_NE(type, nullptr);
  // The reward dispatch calls these two by name.
  EXPECT_NE(type->FindHandler("LiberarCarroDpsDoAds"), nullptr);
  EXPECT_NE(type->FindHandler("LiberarSkinCarroDpsDoAds"), nullptr);

  MenuWorld w;
  Menu m = w.Open();
  ObjectPathResolver resolver(m.menu->gameObject());
  const Json tracks = Json::parse(R"([{"nomeMapa": "Pista Serra", "mapNameScene": "Serra", "map": "mapa_serra"}])");
  Registry::Global().SetField(*m.menu, "menuTracks", tracks, resolver);
  ASSERT_EQ(m.menu->menuTracks.size(), 1u);
  EXPECT_EQ(m.menu->menuTracks[0].mapNameScene, "Serra");
  EXPECT_EQ(m.menu->menuTracks[0].map.name, "mapa_serra");
  EXPECT_TRUE(m.menu->menuTracks[0].background.Empty());
  EXPECT_EQ(Registry::Global().Dump(*m.menu)["menuTracks"], Json::parse(R"([{"nomeMapa": "Pista Serra",
      "mapNameScene": "Serra", "map": "mapa_serra", "background": null}])"));
  EXPECT_THROW(Registry::Global().SetField(*m.menu, "menuTracks", Json::parse(R"([{"cena": "Serra"}])"), resolver),
               FieldError);
  EXPECT_EQ(m.menu->menuTracks.size(), 1u);
}

TEST_F(MenuTest, TheMenuIsFoundAgainAfterASceneChange) {
  MenuWorld w;
  Menu first = w.Open();
  EXPECT_EQ(MenuController::Instance(), first.menu);
  Menu second = w.Open();
  EXPECT_EQ(MenuController::Instance(), second.menu);
  w.world().LoadScene("Cidade");
  EXPECT_EQ(MenuController::Instance(), nullptr);
}

}  // namespace
}  // namespace slammed::testing
