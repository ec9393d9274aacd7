// Shared set-up of the advertising tests: a world, the local ad network with fixed timing, scenes by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/admob_ads.h"
#include "ads/types.h"
#include "platform/ads/ad_network.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "kit/ad_settings.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {


class AdsTest : public ::testing::Test {
 protected:
  AdsTest() : world(std::make_unique<MemoryPrefStore>()), network(world, testing::TestAdSettings()) {
    RegisterAdsTypes();
  }

  void AddScene(const std::string& name, std::function<void(Scene&)> build) {
    world.Scenes().Register(name, std::make_shared<LambdaSceneTemplate>(std::move(build)));
  }

  std::size_t ServiceCount() const { return world.FindObjectsOfType<AdmobAds>().size(); }

  // Loads the service's ads (the network's load delay) and lets the events arrive.
  void LetAdsLoad() { world.Run(1.0); }

  // Shows the loaded rewarded video and plays it to its close.
  void WatchRewardedVideo() {
    AdmobAds::Instance().ShowVideoRewarded();
    world.Run(5.0 + 2.0 / 60);
  }

  // Keeps the ad service's lines out of the test output; no test here expects an error line.
  void TearDown() override { EXPECT_EQ(quietLog.Count(LogLevel::Error), 0u) << ::testing::PrintToString(quietLog.Texts()); }

  CapturingLogSink quietLog;
  World world;
  AdNetwork network;
};

}  // namespace slammed
