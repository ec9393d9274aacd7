// The ad trigger's start and button operations.
#include "ads/iniciar_admob.h"

#include "ads/admob_ads.h"
#include "ads/reward_dispatch.h"
#include "persistence/stored_keys.h"
#include "platform/engine/world.h"

namespace slammed {

void IniciarAdmob::Start() {
  AdmobAds& ads = AdmobAds::Instance();
  // In the first scene the service has just been created and has no banner yet; in later
  // scenes this shows again the banner a loading screen hid.
  if (ads.mBannerAd) ads.ShowBanner();
}

void IniciarAdmob::MostrarVideo() { AdmobAds::Instance().ShowInterestitial(); }

void IniciarAdmob::MostrarBanner() { AdmobAds::Instance().RequestBanner(); }

void IniciarAdmob::DestruirBanner() { AdmobAds::Instance().DestroyBanner(); }

void IniciarAdmob::VideoPremiado() {
  // Written first, so the reward unlocks the car selected in the menu; it stays when no video
  // has loaded.
  world().Prefs().SetString(stored_keys::kRewardKind, "carro");
  AdmobAds::Instance().ShowVideoRewarded();
}

}  // namespace slammed
