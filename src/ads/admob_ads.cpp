// The ad service: requests and shows through the ad network, and its event handlers.
#include "ads/admob_ads.h"

#include "ads/reward_dispatch.h"
#include "persistence/stored_keys.h"
#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/engine/world.h"

namespace slammed {
namespace {

AdNetwork& Network(World& world) {
  AdNetwork* n = world.FindService<AdNetwork>();
  if (!n) throw GameError("no ad network is installed for this world");
  return *n;
}

}  // namespace

// Built before it joins an object, so the identifiers come from the world being built (the
// current one); content may set its own afterwards.
AdmobAds::AdmobAds() {
  World* world = World::Current();
  if (const AdNetwork* n = world ? world->FindService<AdNetwork>() : nullptr) {
    const AdSettings& s = n->Settings();
    bannerID = s.bannerId;
    InterestitialID = s.interstitialId;
    rewardedID = s.rewardedId;
    rewardedID2 = s.rewardedId2;
    deviceID = s.applicationId;
  }
}

// The handlers come off when the service ends, before any later event can reach it.
AdmobAds::~AdmobAds() { DetachHandlers(); }

AdmobAds& AdmobAds::Instance() {
  if (AdmobAds* found = SceneSingleton<AdmobAds>::Instance()) return *found;
  World* world = World::Current();
  if (!world) throw GameError("AdmobAds.Instance: there is no world to create the ad service in");
  GameObject& holder = world->CreateObject("AdmobAds");
  AdmobAds& ads = holder.AddComponent<AdmobAds>();
  SceneSingleton<AdmobAds>::CacheInstance(&ads);
  world->DontDestroyOnLoad(holder);
  return ads;
}

void AdmobAds::Awake() { world().Display().targetFrameRate = 60; }

void AdmobAds::Start() {
  // The loads do not wait for the initialization to complete.
  Network(world()).Initialize([] {});
  RequestBanner();
  RequestInterstitial();
  RequestRewardBasedVideo();
}

void AdmobAds::DetachHandlers() {
  if (!mRewardedAd) return;
  mRewardedAd->OnAdRewarded.Remove(attached_.rewarded);
  mRewardedAd->OnAdClosed.Remove(attached_.closed);
  mRewardedAd->OnAdLoaded.Remove(attached_.loaded);
  mRewardedAd->OnAdFailedToLoad.Remove(attached_.failed);
  mRewardedAd->OnAdOpening.Remove(attached_.opening);
  mRewardedAd->OnAdStarted.Remove(attached_.started);
  attached_ = {};
}

// ---- banner ----

void AdmobAds::RequestBanner() {
  // Replacing the handle releases the previous banner, which leaves the screen.
  mBannerAd = Network(world()).CreateBanner(bannerID, AdSize::Banner(), AdPosition::Top);
  mBannerAd->LoadAd(AdRequest{});
}

void AdmobAds::ShowBanner() {
  if (mBannerAd) mBannerAd->Show();
}

void AdmobAds::HideBanner() {
  if (mBannerAd) mBannerAd->Hide();
}

void AdmobAds::DestroyBanner() {
  if (!mBannerAd) return;
  mBannerAd->Destroy();
  mBannerAd.reset();
}

// ---- interstitial ----

void AdmobAds::RequestInterstitial() {
  mInterestitialAd = Network(world()).CreateInterstitial(InterestitialID);
  mInterestitialAd->LoadAd(AdRequest{});
}

void AdmobAds::ShowInterestitial() {
  if (mInterestitialAd && mInterestitialAd->IsLoaded()) mInterestitialAd->Show();
  // Shown or not, the next one starts loading; an unfinished load is dropped with its handle.
  RequestInterstitial();
}

// ---- rewarded video ----

void AdmobAds::RequestRewardBasedVideo() {
  AdNetwork& network = Network(world());
  if (!mRewardedAd) {
    mRewardedAd = network.Rewarded();
    // The handlers are taken off when this service ends, so `this` is alive whenever they run.
    attached_.rewarded = mRewardedAd->OnAdRewarded.Add(
        [this](AdObject& s, const Reward& r) { HandleRewardBasedVideoRewarded(s, r); });
    attached_.closed = mRewardedAd->OnAdClosed.Add(
        [this](AdObject& s, const AdEventArgs& a) { HandleRewardBasedVideoClosed(s, a); });
    attached_.loaded = mRewardedAd->OnAdLoaded.Add(
        [this](AdObject& s, const AdEventArgs& a) { HandleRewardBasedVideoLoaded(s, a); });
    attached_.failed = mRewardedAd->OnAdFailedToLoad.Add(
        [this](AdObject& s, const AdFailedToLoadEventArgs& a) { HandleRewardBasedVideoFailedToLoad(s, a); });
    attached_.opening = mRewardedAd->OnAdOpening.Add(
        [this](AdObject& s, const AdEventArgs& a) { HandleRewardBasedVideoOpened(s, a); });
    attached_.started = mRewardedAd->OnAdStarted.Add(
        [this](AdObject& s, const AdEventArgs& a) { HandleRewardBasedVideoStarted(s, a); });
  }
  mRewardedAd->LoadAd(AdRequest{}, rewardedID);
}

void AdmobAds::ShowVideoRewarded() {
  if (mRewardedAd && mRewardedAd->IsLoaded()) mRewardedAd->Show();
}

// ---- handlers ----

void AdmobAds::HandleRewardBasedVideoRewarded(AdObject&, const Reward&) {
  // The amount and type are not used and the entry stays as written.
  std::string tipo = world().Prefs().GetString(stored_keys::kRewardKind, "");
  DispatchReward(world(), tipo);
}

void AdmobAds::HandleRewardBasedVideoClosed(AdObject&, const AdEventArgs&) { RequestRewardBasedVideo(); }

void AdmobAds::HandleRewardBasedVideoLoaded(AdObject&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoLoaded event received");
}

void AdmobAds::HandleRewardBasedVideoFailedToLoad(AdObject&, const AdFailedToLoadEventArgs& args) {
  Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.message);
}

void AdmobAds::HandleRewardBasedVideoOpened(AdObject&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoOpened event received");
}

void AdmobAds::HandleRewardBasedVideoStarted(AdObject&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoStarted event received");
}

void AdmobAds::HandleRewardBasedVideoLeftApplication(AdObject&, const AdEventArgs&) {
  Log::Info("HandleRewardBasedVideoLeftApplication event received");
}

void AdmobAds::HandleOnBannerLoaded(AdObject&, const AdEventArgs&) { Log::Info("HandleAdLoaded event received"); }

void AdmobAds::HandleOnBannerClosed(AdObject&, const AdEventArgs&) { Log::Info("HandleAdClosed event received"); }

void AdmobAds::HandleOnAdLoaded(AdObject&, const AdEventArgs&) { Log::Info("HandleAdLoaded event received"); }

void AdmobAds::HandleOnAdOpened(AdObject&, const AdEventArgs&) { Log::Info("HandleAdOpened event received"); }

void AdmobAds::HandleOnAdClosed(AdObject&, const AdEventArgs&) { Log::Info("HandleAdClosed event received"); }

void AdmobAds::HandleOnAdFailedToLoad(AdObject&, const AdFailedToLoadEventArgs& args) {
  Log::Info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdmobAds::HandleOnAdLeavingApplication(AdObject&, const AdEventArgs&) {
  Log::Info("HandleAdLeavingApplication event received");
}

}  // namespace slammed
