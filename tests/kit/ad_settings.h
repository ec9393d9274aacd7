// Test kit: ad settings with every identifier set and known timings, shared by the game's tests.
#pragma once

#include "platform/ads/ad_settings.h"

namespace slammed::testing {

// Loads finish after `loadDelaySeconds`, a rewarded video plays five seconds, an interstitial
// two; a load that does not fill says "No fill".
inline AdSettings TestAdSettings(double loadDelaySeconds = 1.0) {
  AdSettings s;
  s.applicationId = "app-1";
  s.bannerId = "banner-1";
  s.interstitialId = "interstitial-1";
  s.rewardedId = "rewarded-1";
  s.loadDelaySeconds = loadDelaySeconds;
  s.rewardedSeconds = 5.0;
  s.interstitialSeconds = 2.0;
  s.failureMessage = "No fill";
  return s;
}

// The same with quick ads: loads after 0.1 s, full-screen ads of 0.2 s.
inline AdSettings QuickAdSettings() {
  AdSettings s = TestAdSettings(0.1);
  s.interstitialSeconds = 0.2;
  s.rewardedSeconds = 0.2;
  return s;
}

}  // namespace slammed::testing
