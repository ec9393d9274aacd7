// Tests of the ad service: one self-creating service, its requests and shows, its handlers and log lines.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ads/admob_ads.h"
#include "ads/iniciar_admob.h"
#include "ads/mostrar_jogos.h"
#include "ads_fixture.h"
#include "platform/core/log.h"
#include "platform/engine/registry.h"

namespace slammed {
namespace {

// Names the objects Trigger0, Trigger1 and so on, one IniciarAdmob on each. A count above one
// makes several triggers start in the same scene, which is the case where a second service could
// appear.
void AddTriggers(Scene& s, int count) {
  for (int i = 0; i < count; ++i) s.CreateObject("Trigger" + std::to_string(i)).AddComponent<IniciarAdmob>();
}

// Adds up the handlers on the six rewarded events, so one attached service gives 6 and none gives
// 0. The sum can't show how the handlers are spread over the events;
// HandlersAttachOnceAndEachCloseLoadsOneNewVideo checks them one by one.
std::size_t RewardedHandlers(const RewardedVideo& v) {
  return v.OnAdRewarded.HandlerCount() + v.OnAdClosed.HandlerCount() + v.OnAdLoaded.HandlerCount() +
         v.OnAdFailedToLoad.HandlerCount() + v.OnAdOpening.HandlerCount() + v.OnAdStarted.HandlerCount();
}

// Three triggers start in Menu but must end up with one service. Its holder lives in the
// persistent scene, so loading Mapa leaves it alone and the trigger there finds the same object.
TEST_F(AdsTest, OneServiceForManyTriggersInAHolderThatSurvivesSceneLoads) {
  AddScene("Menu", [](Scene& s) { AddTriggers(s, 3); });
  AddScene("Mapa", [](Scene& s) { AddTriggers(s, 1); });
  EXPECT_EQ(world.Display().targetFrameRate, -1);
  world.LoadScene("Menu");
  world.Step(1.0 / 60);

  ASSERT_EQ(ServiceCount(), 1u);
  AdmobAds& ads = AdmobAds::Instance();
  EXPECT_EQ(&ads, &AdmobAds::Instance());
  EXPECT_EQ(ads.gameObject().Name(), "AdmobAds");
  EXPECT_EQ(&ads.gameObject().GetScene(), &world.PersistentScene());
  EXPECT_EQ(world.Display().targetFrameRate, 60);
  EXPECT_EQ(ads.bannerID, "banner-1");
  EXPECT_EQ(ads.InterestitialID, "interstitial-1");
  EXPECT_EQ(ads.rewardedID, "rewarded-1");
  EXPECT_EQ(ads.deviceID, "app-1");
  // Start: initialize, then banner, interstitial and rewarded video, each with a default request.
  std::vector<std::pair<AdCall, AdFormat>> calls;
  // Walks the network's record in call order, so the comparison below fixes the order of the
  // start-up requests as well as their number.
  for (const AdCallRecord& r : network.Calls()) {
    calls.emplace_back(r.call, r.format);
    EXPECT_TRUE(r.request.IsDefault());
  }
  // The rewarded video has a Load but no Create: the network owns that one object, while the
  // banner and the interstitial are created for the service.
  EXPECT_EQ(calls, (std::vector<std::pair<AdCall, AdFormat>>{{AdCall::Initialize, AdFormat::None},
                                                             {AdCall::Create, AdFormat::Banner},
                                                             {AdCall::Load, AdFormat::Banner},
                                                             {AdCall::Create, AdFormat::Interstitial},
                                                             {AdCall::Load, AdFormat::Interstitial},
                                                             {AdCall::Load, AdFormat::RewardedVideo}}));
  // The indexes follow the list above: 1 is the banner's Create and 5 the rewarded video's Load. A
  // change in the start-up order moves them.
  EXPECT_EQ(network.Calls()[1].unitId, "banner-1");
  EXPECT_EQ(network.Calls()[5].unitId, "rewarded-1");

  world.LoadScene("Mapa");
  world.Step(1.0 / 60);
  EXPECT_EQ(&AdmobAds::Instance(), &ads);
  EXPECT_EQ(ServiceCount(), 1u);
  // The count covers both scenes, so a second initialization by Mapa's trigger would make it 2.
  EXPECT_EQ(network.Count(AdCall::Initialize, AdFormat::None), 1u);
}

// Instance() adopts a service that a scene already holds and leaves it in that scene, so it ends
// at the next load. The rewarded video outlives it, which is why the service must detach its
// handlers when it goes: 6 before the load, 0 after.
TEST_F(AdsTest, ServiceFoundInASceneIsNotMarkedAndEndsWithItsScene) {
  AddScene("ComAds", [](Scene& s) { s.CreateObject("Ads").AddComponent<AdmobAds>(); });
  AddScene("Mapa", [](Scene&) {});
  world.LoadScene("ComAds");
  world.Step(1.0 / 60);
  AdmobAds* found = &AdmobAds::Instance();
  EXPECT_EQ(found->gameObject().Name(), "Ads");
  EXPECT_EQ(found->gameObject().GetScene().Name(), "ComAds");
  EXPECT_EQ(RewardedHandlers(*network.Rewarded()), 6u);

  world.LoadScene("Mapa");
  EXPECT_EQ(ServiceCount(), 0u);
  EXPECT_EQ(RewardedHandlers(*network.Rewarded()), 0u);
  // With no service left in the scenes, this call creates one, this time in the persistent scene.
  AdmobAds& created = AdmobAds::Instance();
  EXPECT_EQ(created.gameObject().Name(), "AdmobAds");
  EXPECT_EQ(&created.gameObject().GetScene(), &world.PersistentScene());
  // The new service needs a frame before its handlers are counted. Had the old ones stayed, the
  // total would be 12.
  world.Step(1.0 / 60);
  // The ended service took its handlers with it; the new one attached its own once.
  EXPECT_EQ(RewardedHandlers(*network.Rewarded()), 6u);
}

// No frame runs between Instance() and the last check, so the rate has to be set during creation.
// Setting it in the service's first frame would fail here.
TEST_F(AdsTest, CreatedInTheMiddleOfASceneSetsTheFrameRateAtOnce) {
  world.CreateScene("Mapa");
  world.Run(0.5);
  EXPECT_EQ(world.Display().targetFrameRate, -1);
  AdmobAds::Instance();
  EXPECT_EQ(world.Display().targetFrameRate, 60);
}

// Closing a video starts the next load, so three rounds give 4 loads: one at start-up and one
// after each of the three closes. A handler attached again in each round would raise the number of
// loads and the counts per event.
TEST_F(AdsTest, HandlersAttachOnceAndEachCloseLoadsOneNewVideo) {
  AdmobAds::Instance();
  world.Step(1.0 / 60);
  LetAdsLoad();
  for (int i = 0; i < 3; ++i) {
    // A missing video ends the test here, as the rounds that follow depend on it; the message
    // gives the round.
    ASSERT_TRUE(network.Rewarded()->IsLoaded()) << i;
    WatchRewardedVideo();
    LetAdsLoad();
  }
  const RewardedVideo& v = *network.Rewarded();
  for (std::size_t n : {v.OnAdRewarded.HandlerCount(), v.OnAdClosed.HandlerCount(), v.OnAdLoaded.HandlerCount(),
                        v.OnAdFailedToLoad.HandlerCount(), v.OnAdOpening.HandlerCount(), v.OnAdStarted.HandlerCount()})
    EXPECT_EQ(n, 1u);
  EXPECT_EQ(network.Displayed(AdFormat::RewardedVideo), 3u);
  EXPECT_EQ(network.Count(AdCall::Load, AdFormat::RewardedVideo), 4u);
}

// A failed load never closes a video, and closing is what starts the next load. Neither 30 seconds
// of waiting nor a call to ShowVideoRewarded breaks that standstill, even with the fill rate back
// at 1.
TEST_F(AdsTest, AfterARewardedLoadFailureNothingReloadsUntilTheServiceIsCreatedAgain) {
  network.Settings().fillRate = 0;
  AdmobAds::Instance();
  world.Step(1.0 / 60);
  LetAdsLoad();
  network.Settings().fillRate = 1;
  world.Run(30);
  AdmobAds::Instance().ShowVideoRewarded();
  EXPECT_EQ(network.Count(AdCall::Load, AdFormat::RewardedVideo), 1u);
  EXPECT_EQ(network.Displayed(AdFormat::RewardedVideo), 0u);

  // The frame after Destroy lets the old service go before Instance() looks for one; the frame
  // after Instance() lets the new service make its start-up request, the second load.
  world.Destroy(AdmobAds::Instance().gameObject());
  world.Step(1.0 / 60);
  AdmobAds::Instance();
  world.Step(1.0 / 60);
  EXPECT_EQ(network.Count(AdCall::Load, AdFormat::RewardedVideo), 2u);
  LetAdsLoad();
  EXPECT_TRUE(network.Rewarded()->IsLoaded());
}

// Loads add up as 1 at start-up, 2 after the call that comes too early and 3 after the call that
// shows. The early call shows nothing, and its ad does not pop up by itself later.
TEST_F(AdsTest, ShowInterestitialAlwaysStartsANewLoadAndShowsOnlyALoadedOne) {
  AdmobAds& ads = AdmobAds::Instance();
  world.Step(1.0 / 60);
  ads.ShowInterestitial();  // still loading
  EXPECT_EQ(network.Displayed(AdFormat::Interstitial), 0u);
  EXPECT_EQ(network.Count(AdCall::Load, AdFormat::Interstitial), 2u);
  EXPECT_EQ(network.FullScreen(), AdFormat::None);

  LetAdsLoad();
  ads.ShowInterestitial();
  EXPECT_EQ(network.Displayed(AdFormat::Interstitial), 1u);
  EXPECT_EQ(network.Count(AdCall::Load, AdFormat::Interstitial), 3u);
  EXPECT_EQ(network.FullScreen(), AdFormat::Interstitial);
  // The ad on screen is the earlier one; the load just begun has not arrived, so a second call
  // right now would show nothing.
  EXPECT_FALSE(ads.mInterestitialAd->IsLoaded());
}

// A null mBannerAd turns show, hide and destroy into calls without effect, so callers need not
// know whether a banner exists. Only a new request brings one back.
TEST_F(AdsTest, DestroyBannerSilencesShowAndHideUntilRequestBanner) {
  AdmobAds& ads = AdmobAds::Instance();
  world.Step(1.0 / 60);
  LetAdsLoad();
  EXPECT_EQ(network.VisibleBannerCount(), 1u);

  ads.DestroyBanner();
  EXPECT_EQ(ads.mBannerAd, nullptr);
  EXPECT_EQ(network.VisibleBannerCount(), 0u);
  // Taken after the first destroy, so an unchanged size proves that the three calls below never
  // reach the network.
  std::size_t calls = network.Calls().size();
  ads.ShowBanner();
  ads.HideBanner();
  ads.DestroyBanner();
  EXPECT_EQ(network.Calls().size(), calls);

  // Two requests in a row leave one banner: the second replaces the first.
  IniciarAdmob& trigger = world.CreateObject("Trigger").AddComponent<IniciarAdmob>();
  trigger.MostrarBanner();
  trigger.MostrarBanner();
  LetAdsLoad();
  EXPECT_EQ(network.Banners().size(), 1u);
  EXPECT_EQ(network.VisibleBannerCount(), 1u);
  // Hiding works again because the service now holds the banner of the second request.
  ads.HideBanner();
  EXPECT_EQ(network.VisibleBannerCount(), 0u);
}

// Compares whole lists of lines, so an extra, missing or reordered line fails too. The log is
// cleared before each part to keep the lists apart.
TEST_F(AdsTest, EventHandlersWriteTheirLinesExactly) {
  CapturingLogSink log;
  network.Settings().fillRate = 0;
  AdmobAds& ads = AdmobAds::Instance();
  world.Step(1.0 / 60);
  LetAdsLoad();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                             "HandleRewardBasedVideoFailedToLoad event received with message: No fill"}));

  log.Clear();
  network.Settings().fillRate = 1;
  // The failed load above left no request running, so the test has to ask for a video itself.
  ads.RequestRewardBasedVideo();
  LetAdsLoad();
  WatchRewardedVideo();
  // Earning the reward and closing the video write no line. The close also starts a new load, but
  // its loaded event comes after WatchRewardedVideo has ended, so the loaded line appears once.
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"HandleRewardBasedVideoLoaded event received",
                                                   "HandleRewardBasedVideoOpened event received",
                                                   "HandleRewardBasedVideoStarted event received"}));

  log.Clear();
  // One object serves as sender for the banner, interstitial and rewarded handlers alike, since
  // the lines do not depend on it. Banner and interstitial handlers share texts, such as
  // "HandleAdLoaded event received", and only the call order tells them apart.
  AdObject& sender = *network.Rewarded();
  ads.HandleRewardBasedVideoLeftApplication(sender, {});
  ads.HandleOnBannerLoaded(sender, {});
  ads.HandleOnBannerClosed(sender, {});
  ads.HandleOnAdLoaded(sender, {});
  ads.HandleOnAdOpened(sender, {});
  ads.HandleOnAdClosed(sender, {});
  ads.HandleOnAdFailedToLoad(sender, {"Timeout"});
  ads.HandleOnAdLeavingApplication(sender, {});
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"HandleRewardBasedVideoLeftApplication event received",
                                                   "HandleAdLoaded event received", "HandleAdClosed event received",
                                                   "HandleAdLoaded event received", "HandleAdOpened event received",
                                                   "HandleAdClosed event received",
                                                   "HandleFailedToReceiveAd event received with message: Timeout",
                                                   "HandleAdLeavingApplication event received"}));
  for (const LogLine& l : log.Lines()) EXPECT_EQ(l.level, LogLevel::Info);
}

// The service outlives Menu with its banner hidden, and the trigger that starts in Mapa makes it
// visible again.
TEST_F(AdsTest, TriggerShowsTheBannerAgainInLaterScenesAndVideoPremiadoKeepsTheKind) {
  AddScene("Menu", [](Scene& s) { AddTriggers(s, 1); });
  AddScene("Mapa", [](Scene& s) { AddTriggers(s, 1); });
  world.LoadScene("Menu");
  world.Step(1.0 / 60);
  LetAdsLoad();
  AdmobAds::Instance().HideBanner();  // as the loading screen does
  world.LoadScene("Mapa");
  world.Step(1.0 / 60);
  EXPECT_EQ(network.VisibleBannerCount(), 1u);

  // After a failed load there is no video: the kind is written all the same, nothing shows.
  network.Settings().fillRate = 0;
  AdmobAds::Instance().RequestRewardBasedVideo();
  LetAdsLoad();
  // "carro" is stored under "tipoAds" whether or not a video can be shown, so the key alone does
  // not mean that a reward is on its way.
  world.FindObjectOfType<IniciarAdmob>()->VideoPremiado();
  EXPECT_EQ(world.Prefs().GetString("tipoAds", ""), "carro");
  EXPECT_EQ(network.FullScreen(), AdFormat::None);
}

// Methods are reached by their text names, with std::monostate standing for no argument. Renaming
// one breaks its button at run time, not at compile time.
TEST_F(AdsTest, TriggerButtonsReachTheServiceThroughTheRegistry) {
  AddScene("Menu", [](Scene& s) { AddTriggers(s, 1); });
  world.LoadScene("Menu");
  world.Step(1.0 / 60);
  LetAdsLoad();
  IniciarAdmob& trigger = *world.FindObjectOfType<IniciarAdmob>();
  Registry::Global().Call(trigger, "MostrarVideo", std::monostate{});
  EXPECT_EQ(network.Displayed(AdFormat::Interstitial), 1u);
  Registry::Global().Call(trigger, "DestruirBanner", std::monostate{});
  EXPECT_TRUE(network.Banners().empty());
  world.Run(2.0 + 1.0 / 60);  // the interstitial's time on screen
  Registry::Global().Call(trigger, "VideoPremiado", std::monostate{});
  EXPECT_EQ(network.Displayed(AdFormat::RewardedVideo), 1u);
}

template <class Panel>
class PanelTest : public AdsTest {};
using Panels = ::testing::Types<MostrarBannersNosso, MostrarNossosJogos>;
// Runs each PanelTest case once per type in Panels. A type added there needs fields registered as
// jogosAndroid and jogosIOS.
TYPED_TEST_SUITE(PanelTest, Panels);

// Both objects start in the wrong state, Android off and iOS on, so a panel that does nothing
// fails both checks.
TYPED_TEST(PanelTest, ShowsTheAndroidPanelAndHidesTheIosOne) {
  // The fixture is a template here, so its members are found only through this->; the local
  // reference saves repeating that.
  World& world = this->world;
  Scene& s = world.CreateScene("Menu");
  GameObject& android = s.CreateObject("JogosAndroid");
  GameObject& ios = s.CreateObject("JogosIOS");
  android.SetActive(false);
  GameObject& holder = s.CreateObject("Painel");
  auto& panel = holder.AddComponent<TypeParam>();
  // The resolver turns the path text into the scene object, as for a reference stored in a scene.
  // Both fields must be set before the panel's first frame, which reads them.
  Registry::Global().SetField(panel, "jogosAndroid", "JogosAndroid", ObjectPathResolver(holder));
  Registry::Global().SetField(panel, "jogosIOS", "JogosIOS", ObjectPathResolver(holder));
  world.Step(1.0 / 60);
  EXPECT_TRUE(android.ActiveSelf());
  EXPECT_FALSE(ios.ActiveSelf());
}

}  // namespace
}  // namespace slammed
