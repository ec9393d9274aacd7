// Tests of the local ad network: load timing and fill, full-screen display, event delivery, handle lifetime.
#include "platform/ads/ad_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// Drives an ad network on a simulated World and checks what reaches the game and on which frame.
// The fixture builds the World on in-memory preferences and the network on that World. A test
// takes ad handles from the network, attaches handlers, asks for a load or a show, then moves time
// on with Run or Step. Loads finish and events arrive as the world advances, not inside the call
// that caused them, so the expectations depend on how much time was run before them.
AdSettings TestSettings() {
  AdSettings s;
  s.applicationId = "app";
  // The expected frame numbers below follow from these lengths. At the 60 frames a second that Run
  // uses by default, 1.0, 2.0 and 5.0 seconds are 60, 120 and 300 frames, so a changed length also
  // changes strings such as "closed@360".
  s.loadDelaySeconds = 1.0;
  s.interstitialSeconds = 2.0;
  s.rewardedSeconds = 5.0;
  s.rewardType = "coins";
  s.rewardAmount = 3;
  return s;
}

class AdNetworkTest : public ::testing::Test {
 protected:
  explicit AdNetworkTest(AdSettings s = TestSettings()) : world(std::make_unique<MemoryPrefStore>()), net(world, s) {}

  // Appends "<name>@<frame>" for every event of `o` it is attached to.
  template <class Args>
  void Watch(AdEvent<Args>& e, std::string name) {
    // The handler runs long after Watch has returned, so it keeps its own copy of the name. The
    // frame is read when the event is delivered, which makes the text show the arrival and not the
    // request.
    e.Add([this, name](AdObject&, const Args&) { events.push_back(name + "@" + std::to_string(world.FrameCount())); });
  }

  // The order matters: net is built from world, so world has to be constructed first, and the
  // reverse order of destruction ends net while world still exists.
  World world;
  AdNetwork net;
  std::vector<std::string> events;
};

TEST_F(AdNetworkTest, LoadsFinishAfterTheDelayInUnscaledTimeAndReachTheGameThroughTheFrame) {
  world.SetTimeScale(0);  // a paused game still gets its ads
  auto banner = net.CreateBanner("b", AdSize::Banner(), AdPosition::Top);
  Watch(banner->OnAdLoaded, "loaded");
  banner->LoadAd(AdRequest{});
  world.Run(0.5);
  EXPECT_TRUE(banner->IsLoading());
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_TRUE(events.empty());
  world.Run(0.5);
  EXPECT_TRUE(banner->IsLoaded());
  EXPECT_TRUE(banner->IsVisible());
  // Two runs of 0.5 s are 30 frames each, so the 1.0 s delay is over on frame 60 exactly.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded@60"}));
  EXPECT_EQ(net.VisibleBannerCount(), 1u);

  bool initDone = false;
  // The time scale is still 0 here, so initialization is also shown to finish in unscaled time,
  // and its callback to wait for the world to advance.
  net.Initialize([&] { initDone = true; });
  EXPECT_FALSE(net.Initialized());
  world.Run(1.0);
  EXPECT_TRUE(net.Initialized());
  EXPECT_TRUE(initDone);
}

TEST_F(AdNetworkTest, FillRateDecidesLoadsAndNoFillReportsTheMessage) {
  struct Case {
    float fill;
    bool loads;
  };
  for (Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
    SCOPED_TRACE(c.fill);
    // Settings are changed on the live network before the load starts. Rates 0 and 1 leave nothing
    // to chance, and a new ad in each pass keeps the first result out of the second.
    net.Settings().fillRate = c.fill;
    net.Settings().failureMessage = "nothing to show";
    auto ad = net.CreateInterstitial("i");
    std::string message;
    ad->OnAdFailedToLoad.Add([&](AdObject&, const AdFailedToLoadEventArgs& a) { message = a.message; });
    ad->LoadAd(AdRequest{});
    world.Run(1.0);
    EXPECT_EQ(ad->IsLoaded(), c.loads);
    EXPECT_FALSE(ad->IsLoading());
    // The message stays empty on a fill, which shows that the failure handler did not run.
    EXPECT_EQ(message, c.loads ? "" : "nothing to show");
  }
}

// The fill draws come from the network's own seeded source: the same seed gives the same answers.
TEST(AdNetworkFill, SameSeedGivesSameFillSequence) {
  auto run = [](std::uint64_t seed) {
    World world(std::make_unique<MemoryPrefStore>(), {.seed = 99});
    AdSettings s = TestSettings();
    s.fillRate = 0.5f;
    s.seed = seed;
    AdNetwork net(world, s);
    auto video = net.Rewarded();
    std::vector<bool> filled;
    for (int i = 0; i < 24; ++i) {
      video->LoadAd(AdRequest{}, "r");
      // One second equals the load delay, so each load has its answer before the next one begins.
      world.Run(1.0);
      filled.push_back(video->IsLoaded());
    }
    return filled;
  };
  std::vector<bool> a = run(7);
  EXPECT_EQ(a, run(7));
  // A source that gave one constant answer would also equal itself, so both outcomes have to occur
  // among the 24 loads.
  EXPECT_NE(std::count(a.begin(), a.end(), true), 0);
  EXPECT_NE(std::count(a.begin(), a.end(), false), 0);
}

TEST_F(AdNetworkTest, RewardedVideoOpensStartsThenRewardsAndClosesAfterPlaying) {
  auto video = net.Rewarded();
  EXPECT_EQ(video, net.Rewarded());  // one object for the whole process
  Watch(video->OnAdOpening, "opening");
  Watch(video->OnAdStarted, "started");
  Watch(video->OnAdClosed, "closed");
  Reward reward;
  video->OnAdRewarded.Add([&](AdObject&, const Reward& r) {
    reward = r;
    events.push_back("rewarded@" + std::to_string(world.FrameCount()));
  });

  video->Show();  // nothing loaded
  EXPECT_EQ(net.Displayed(AdFormat::RewardedVideo), 0u);
  video->LoadAd(AdRequest{}, "unit-r");
  world.Run(1.0);
  ASSERT_TRUE(video->IsLoaded());
  EXPECT_EQ(video->UnitId(), "unit-r");

  video->Show();
  EXPECT_TRUE(events.empty());  // never inside the call
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_FALSE(video->IsLoaded());  // used up
  // A single frame is enough to deliver both the opening and the started event, on frame 61.
  world.Step(1.0 / 60);
  world.Run(5.0);
  EXPECT_FALSE(video->IsPlaying());
  // Playing time counts from Show at frame 60, not from the opening event: 60 plus 5.0 s of 300
  // frames gives 360. The step and the run end on frame 361, one past it. The reward comes before
  // the close on that same frame.
  EXPECT_EQ(events, (std::vector<std::string>{"opening@61", "started@61", "rewarded@360", "closed@360"}));
  EXPECT_EQ(reward.type, "coins");
  EXPECT_EQ(reward.amount, 3);

  video->Show();  // the played video is gone
  // Show calls are counted whether or not they put anything on screen: one before the load, one
  // that played and one after. Only the middle one counts as displayed.
  EXPECT_EQ(net.Count(AdCall::Show, AdFormat::RewardedVideo), 3u);
  EXPECT_EQ(net.Displayed(AdFormat::RewardedVideo), 1u);
}

TEST_F(AdNetworkTest, OneFullScreenAdAtATimeAndAShownInterstitialOutlivesItsHandle) {
  auto first = net.CreateInterstitial("i1");
  auto second = net.CreateInterstitial("i2");
  Watch(first->OnAdOpening, "opening");
  Watch(first->OnAdClosed, "closed");
  first->LoadAd(AdRequest{});
  second->LoadAd(AdRequest{});
  world.Run(1.0);

  first->Show();
  second->Show();  // refused: the screen is taken
  // A refused Show does not use up the loaded ad, which is why second can be shown further down
  // without another load.
  EXPECT_TRUE(second->IsLoaded());
  EXPECT_EQ(net.FullScreen(), AdFormat::Interstitial);
  EXPECT_EQ(world.Input().screenCover, "interstitial");  // the ad takes every tap while it shows
  world.Step(1.0 / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"opening@61"}));

  first.reset();  // the ad on screen stays its full time; its closed event has nobody to reach
  // Shown at frame 60, the interstitial ends 120 frames later at 180, and this run reaches 181.
  // The network therefore has to keep the running display itself, since the handle is already
  // gone.
  world.Run(2.0);
  EXPECT_EQ(net.FullScreen(), AdFormat::None);
  EXPECT_EQ(world.Input().screenCover, "");
  EXPECT_EQ(events.size(), 1u);
  second->Show();
  EXPECT_EQ(net.Displayed(AdFormat::Interstitial), 2u);
}

TEST_F(AdNetworkTest, BannerShowHideDestroyAndRelease) {
  auto banner = net.CreateBanner("b", AdSize::Banner(), AdPosition::Top);
  EXPECT_EQ(banner->Position(), AdPosition::Top);
  banner->LoadAd(AdRequest{});
  world.Run(1.0);
  banner->Hide();
  EXPECT_FALSE(banner->IsVisible());
  banner->Show();
  EXPECT_TRUE(banner->IsVisible());

  banner->Destroy();
  banner->Show();
  banner->LoadAd(AdRequest{});
  world.Run(1.0);
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_TRUE(net.Banners().empty());
  // Guards the index below: with fewer than two calls the unsigned size() - 2 would wrap round.
  ASSERT_GE(net.Calls().size(), 2u);
  EXPECT_FALSE(net.Calls().back().effective);  // the load after destroy
  // The Show after Destroy. Calls without effect are still recorded, in the order they were made.
  EXPECT_FALSE(net.Calls()[net.Calls().size() - 2].effective);

  // Releasing a handle takes its banner off screen and ends its load.
  auto other = net.CreateBanner("b2", AdSize::Banner(), AdPosition::Top);
  Watch(other->OnAdLoaded, "loaded");
  other->LoadAd(AdRequest{});
  world.Run(0.5);
  // Released halfway through the 1.0 s delay. The run that follows passes the moment the load
  // would have finished, so a load left alive would show up in events.
  other.reset();
  world.Run(1.0);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(net.Banners().empty());
  // Releasing the handle is recorded as a Destroy call, though the test never calls Destroy on
  // this banner.
  EXPECT_EQ(net.Calls().back().call, AdCall::Destroy);
}

TEST_F(AdNetworkTest, HandlersRunInOrderSurviveAThrowingOneAndMayRemoveEachOther) {
  auto video = net.Rewarded();
  CapturingLogSink log;
  std::vector<int> ran;
  // Declared ahead of the handlers because the second one captures it by reference, while its
  // value is known only once the third Add returns. No handler runs before the load finishes, so
  // the id is set by then.
  AdEvent<AdEventArgs>::HandlerId third = 0;
  video->OnAdLoaded.Add([&](AdObject&, const AdEventArgs&) {
    ran.push_back(1);
    throw GameError("boom");
  });
  video->OnAdLoaded.Add([&](AdObject&, const AdEventArgs&) {
    ran.push_back(2);
    video->OnAdLoaded.Remove(third);
  });
  third = video->OnAdLoaded.Add([&](AdObject&, const AdEventArgs&) { ran.push_back(3); });
  EXPECT_EQ(video->OnAdLoaded.HandlerCount(), 3u);
  video->LoadAd(AdRequest{}, "r");
  world.Run(1.0);
  // The exception from the first handler is logged and does not stop the second. The third is
  // removed during the same delivery and must be skipped at once, not from the next event on.
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(log.CountContaining("boom"), 1u);
  EXPECT_EQ(video->OnAdLoaded.HandlerCount(), 2u);
}

TEST(AdNetworkLifetime, TheNetworkIsItsWorldsServiceAndHandlesOutliveItSafely) {
  World world(std::make_unique<MemoryPrefStore>());
  World other(std::make_unique<MemoryPrefStore>());
  EXPECT_EQ(world.FindService<AdNetwork>(), nullptr);
  std::unique_ptr<BannerView> banner;
  std::shared_ptr<RewardedVideo> video;
  {
    // The inner scope ends the network while the world and both handles live on. Its constructor
    // makes it findable in this world only, and its destruction takes it out again.
    AdNetwork net(world, TestSettings());
    EXPECT_EQ(world.FindService<AdNetwork>(), &net);
    EXPECT_EQ(other.FindService<AdNetwork>(), nullptr);
    banner = net.CreateBanner("b", AdSize::Banner(), AdPosition::Top);
    video = net.Rewarded();
    banner->LoadAd(AdRequest{});
    video->LoadAd(AdRequest{}, "r");
    // One frame of half a second leaves both loads unfinished when the network goes. The later run
    // of 2.0 s passes their due time, and nothing may become visible or start playing.
    world.Step(0.5);
  }
  EXPECT_EQ(world.FindService<AdNetwork>(), nullptr);
  world.Run(2.0);
  banner->Show();
  video->Show();
  video->LoadAd(AdRequest{}, "r");
  EXPECT_FALSE(banner->IsVisible());
  EXPECT_FALSE(video->IsPlaying());

  // A world may own its network; it ticks with the world and goes with it.
  auto owner = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
  AdNetwork& owned = owner->EmplaceService<AdNetwork>(*owner, TestSettings());
  EXPECT_EQ(owner->FindService<AdNetwork>(), &owned);
  bool initDone = false;
  owned.Initialize([&] { initDone = true; });
  // The test never ticks the network itself; running the owning world is what completes the
  // initialization.
  owner->Run(1.5);
  EXPECT_TRUE(initDone);
  owner.reset();
}

}  // namespace
}  // namespace slammed
