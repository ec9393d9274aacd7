// AdmobAds: the process's one ad service: banner, interstitial and rewarded video, and the reward dispatch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/engine/component.h"

namespace slammed {

class AdmobAds : public Component {
 public:
  // Takes the identifiers from the current ad network's settings (empty without a network).
  AdmobAds();
  ~AdmobAds() override;

  // The service: the cached one, else one found in the loaded scenes, else a new holder object
  // "AdmobAds" that survives scene loads. A service found in a scene is not marked and ends
  // with its scene. Throws GameError when there is no world to create it in.
  static AdmobAds& Instance();

  void Awake() override;
  void Start() override;

  void RequestBanner();
  void ShowBanner();
  void HideBanner();
  void DestroyBanner();
  void RequestInterstitial();
  void ShowInterestitial();
  void RequestRewardBasedVideo();
  void ShowVideoRewarded();

  // Attached to the rewarded video's events.
  void HandleRewardBasedVideoRewarded(AdObject& sender, const Reward& reward);
  void HandleRewardBasedVideoClosed(AdObject& sender, const AdEventArgs& args);
  void HandleRewardBasedVideoLoaded(AdObject& sender, const AdEventArgs& args);
  void HandleRewardBasedVideoFailedToLoad(AdObject& sender, const AdFailedToLoadEventArgs& args);
  void HandleRewardBasedVideoOpened(AdObject& sender, const AdEventArgs& args);
  void HandleRewardBasedVideoStarted(AdObject& sender, const AdEventArgs& args);

  // Log-only handlers that no request attaches.
  void HandleRewardBasedVideoLeftApplication(AdObject& sender, const AdEventArgs& args);
  void HandleOnBannerLoaded(AdObject& sender, const AdEventArgs& args);
  void HandleOnBannerClosed(AdObject& sender, const AdEventArgs& args);
  void HandleOnAdLoaded(AdObject& sender, const AdEventArgs& args);
  void HandleOnAdOpened(AdObject& sender, const AdEventArgs& args);
  void HandleOnAdClosed(AdObject& sender, const AdEventArgs& args);
  void HandleOnAdFailedToLoad(AdObject& sender, const AdFailedToLoadEventArgs& args);
  void HandleOnAdLeavingApplication(AdObject& sender, const AdEventArgs& args);

  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string bannerID;
  std::string InterestitialID;
  std::string rewardedID;
  std::string rewardedID2;
  std::string deviceID;

  std::unique_ptr<BannerView> mBannerAd;
  std::unique_ptr<InterstitialAd> mInterestitialAd;
  std::shared_ptr<RewardedVideo> mRewardedAd;

 private:
  void DetachHandlers();

  // Handlers this service attached to the shared rewarded video; taken off again when the
  // service ends, so a later service's handlers are the only ones attached.
  struct Attached {
    AdEvent<Reward>::HandlerId rewarded = 0;
    AdEvent<AdEventArgs>::HandlerId closed = 0, loaded = 0, opening = 0, started = 0;
    AdEvent<AdFailedToLoadEventArgs>::HandlerId failed = 0;
  } attached_;
};

}  // namespace slammed
