// Tests of the track carousel, the race start and the loading bar's scene change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "menu/loading_bar_script.h"
#include "menu/menu_controller.h"
#include "menu_fixture.h"
#include "platform/ui/ui_input.h"

namespace slammed::testing {
namespace {

// Runs the menu in a MenuWorld and follows a track from the carousel through the race start to the
// scene change. Tests prepare stored track entries, call Open, invoke menu or bar methods, and
// then step the world, because scene changes complete during later frames. The loading bar's fill
// and label functions are checked on plain numbers without a world. The fixture's log sink
// outlives the worlds local to each test body, so an error logged while one is torn down also
// fails the test in TearDown.
class TracksTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts()); }
  CapturingLogSink log;
};

TEST_F(TracksTest, TheCarouselWraps) {
  struct Case {
    std::vector<std::string> tracks;
    std::string ops;  // '>' Proximo, '<' Anterior
    // Needs one entry per character of ops, because the loop indexes both with the same i.
    std::vector<int> shown;  // index after each op
  };
  // With two tracks, ">><" goes 0 to 1, wraps past the end to 0, then wraps backwards to 1. A
  // single track wraps onto itself.
  const Case cases[] = {
      {{"Cidade", "Porto"}, ">><", {1, 0, 1}},
      {{"Cidade"}, "><<>", {0, 0, 0, 0}},
      {{"Cidade", "Porto", "Serra"}, "<<<>", {2, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tracks.size() << " tracks, " << c.ops);
    MenuWorld w({.tracks = c.tracks});
    // An entry of 0 opens the track. Without it, stepping onto a later track would show the
    // padlock and leave mapNameScene empty.
    for (const std::string& t : c.tracks) w.prefs().SetInt("Mapa " + t, 0);
    Menu m = w.Open();
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
      if (c.ops[i] == '>') m.menu->Proximo();
      else m.menu->Anterior();
      const std::string& scene = c.tracks[static_cast<std::size_t>(c.shown[i])];
      EXPECT_EQ(m.menu->indexMapa, c.shown[i]);
      EXPECT_EQ(m.menu->nomeMapa->text, "Pista " + scene);
      EXPECT_EQ(m.menu->map->sprite.name, "mapa_" + scene);
      EXPECT_EQ(m.menu->backgroundMap->sprite.name, "fundo_" + scene);
      EXPECT_EQ(m.menu->mapNameScene, scene);
      EXPECT_FALSE(m.Shown("Canvas/Pistas/Cadeado"));
    }
  }
}

TEST_F(TracksTest, ALockedTrackIsShownWithItsPadlockAndDoesNotLoad) {
  MenuWorld w;
  // Ads are running here, so the zero interstitials counted below mean that none was requested,
  // not that the service was absent.
  w.StartAds();
  Menu m = w.Open();
  m.menu->Proximo();  // "Porto" has no entry: locked
  EXPECT_EQ(m.menu->nomeMapa->text, "Pista Porto");
  EXPECT_EQ(m.menu->map->sprite.name, "mapa_Porto");
  EXPECT_TRUE(m.Shown("Canvas/Pistas/Cadeado"));
  EXPECT_EQ(m.menu->mapNameScene, "");

  w.network().ClearCalls();
  m.menu->Correr();
  EXPECT_TRUE(m.Shown("Canvas/PistaBloqueada"));
  EXPECT_FALSE(m.Shown("Loading/Painel"));
  // Half a second is ample for a load started by mistake to finish; the race start test below
  // changes scene on its seventh frame.
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  EXPECT_EQ(w.network().Count(AdCall::Show, AdFormat::Interstitial), 0u);
  EXPECT_FALSE(w.prefs().HasKey("Mapa Porto"));  // looking writes nothing

  // Back to the first track, which is open again.
  m.menu->Anterior();
  EXPECT_FALSE(m.Shown("Canvas/Pistas/Cadeado"));
  EXPECT_EQ(m.menu->mapNameScene, "Cidade");
}

TEST_F(TracksTest, TheFirstTrackIsReopenedAtEveryStart) {
  MenuWorld w;
  // A nonzero value shows that opening the menu overwrites the entry with 0 instead of only
  // filling in a missing one.
  w.prefs().SetInt("Mapa Cidade", 5);
  w.prefs().SetInt("Mapa Porto", 0);  // won as a prize
  Menu m = w.Open();
  EXPECT_EQ(w.prefs().Find("Mapa Cidade"), std::optional<PrefValue>(0));
  m.menu->Proximo();
  EXPECT_EQ(m.menu->mapNameScene, "Porto");
  ASSERT_TRUE(Tap(w.world(), "Canvas/Jogar"));
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Porto");
}

TEST(LoadingBar, FillAndLabel) {
  struct Case {
    float progress;
    float fill;
    const char* label;
  };
  // Fill is progress divided by 0.9 and clamped to 0..1: 0.45 / 0.9 gives 0.5, while 0.95 would
  // pass 1 and is cut to 1. NaN must end as 0, not reach the label.
  const Case cases[] = {{0.0f, 0.0f, "0%"},     {0.45f, 0.5f, "50%"}, {0.9f, 1.0f, "100%"},
                        {0.95f, 1.0f, "100%"},  {1.0f, 1.0f, "100%"}, {-0.2f, 0.0f, "0%"},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f, "0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    const float fill = LoadingFill(c.progress);
    EXPECT_FLOAT_EQ(fill, c.fill);
    EXPECT_EQ(LoadingLabel(fill), c.label);
  }
  // Exact halves go to the even neighbour.
  EXPECT_EQ(LoadingLabel(0.125f), "12%");
  // 0.375 is exact in binary, so 37.5 is a true tie and goes to 38, whereas 62.5 goes down to 62.
  // 12.6 is no tie and rounds to 13.
  EXPECT_EQ(LoadingLabel(0.375f), "38%");
  EXPECT_EQ(LoadingLabel(0.625f), "62%");
  EXPECT_EQ(LoadingLabel(0.126f), "13%");
}

TEST_F(TracksTest, TheRaceStartHidesTheBannerAsksForAnInterstitialAndFollowsTheLoad) {
  MenuWorld w;
  Menu m = w.Open();
  w.StartAds();
  // One visible banner must exist first, or the hide check after Correr would prove nothing.
  ASSERT_EQ(w.network().VisibleBannerCount(), 1u);
  w.network().ClearCalls();

  m.menu->Correr();
  // Asked before the scene has started to change.
  EXPECT_EQ(w.network().VisibleBannerCount(), 0u);
  EXPECT_EQ(w.network().Count(AdCall::Hide, AdFormat::Banner), 1u);
  EXPECT_EQ(w.network().Displayed(AdFormat::Interstitial), 1u);
  EXPECT_TRUE(m.Shown("Loading/Painel"));

  // The bar follows the engine's progress frame by frame (it reaches 0.9 after six frames).
  std::vector<std::string> labels{m.bar->loadingText->text};
  for (int i = 0; i < 6; ++i) {
    w.world().Step(1.0 / 60);
    labels.push_back(m.bar->loadingText->text);
  }
  // The first label was read before any step. The bar trails the load by one frame: progress of
  // 0.15 shows as 17%, and 0.75 as 83% after the sixth.
  EXPECT_THAT(labels, ::testing::ElementsAre("0%", "0%", "17%", "33%", "50%", "67%", "83%"));
  EXPECT_FLOAT_EQ(m.bar->loadingBar->fillAmount, 0.75f / 0.9f);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  w.world().Step(1.0 / 60);
  EXPECT_EQ(w.ActiveSceneName(), "Cidade");
}

TEST_F(TracksTest, ABarThatOutlivesTheChangeStopsAtTheEnd) {
  MenuWorld w;
  Menu m = w.Open();
  // Keeps the bar across the change so that its last text and fill can be read once Porto is
  // active.
  w.world().DontDestroyOnLoad(m.bar->gameObject());
  m.bar->IrParaMapa("Porto");
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Porto");
  EXPECT_EQ(m.bar->loadingText->text, "100%");
  EXPECT_FLOAT_EQ(m.bar->loadingBar->fillAmount, 1.0f);

  // A load already done at the first check leaves bar and text as they are.
  auto done = w.world().LoadSceneAsync("Cidade");
  w.world().Run(0.5);
  ASSERT_TRUE(done->IsDone());
  // Values that are neither empty nor full, so a write of either end state by the routine would
  // show.
  m.bar->loadingBar->fillAmount = 0.3f;
  m.bar->loadingText->text = "33%";
  m.bar->StartRoutine(m.bar->AcompanharCarga(done));
  w.world().Run(0.1);
  EXPECT_FLOAT_EQ(m.bar->loadingBar->fillAmount, 0.3f);
  EXPECT_EQ(m.bar->loadingText->text, "33%");
}

TEST_F(TracksTest, SceneChangesWithoutAnAdServiceAndBackToTheMenu) {
  MenuWorld w;
  Menu m = w.Open();
  m.bar->IrParaMapa("Porto");
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Porto");
  EXPECT_TRUE(w.world().FindObjectsOfType<AdmobAds>().empty());  // none was created for it

  Menu again = w.Open();
  again.bar->IrMenu();
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
  // The menu that IrMenu loaded has started: a car is on display.
  ASSERT_NE(MenuController::Instance(), nullptr);
  EXPECT_TRUE(MenuController::Instance()->carroScript);
}

TEST_F(TracksTest, AnUnknownSceneTakesThePanelDownAgain) {
  MenuWorld w;
  Menu m = w.Open();
  // The panel has to be hidden by the time the exception reaches the caller, since no frame runs
  // before the next check.
  EXPECT_THROW(m.bar->IrParaMapa("Nenhuma"), ContentError);
  EXPECT_FALSE(m.Shown("Loading/Painel"));
  w.world().Run(0.5);
  EXPECT_EQ(w.ActiveSceneName(), "Menu");
}

}  // namespace
}  // namespace slammed::testing
