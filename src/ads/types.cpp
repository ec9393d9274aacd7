// Registers AdmobAds, IniciarAdmob and the cross-promotion panel switchers.
#include "ads/types.h"

#include "ads/admob_ads.h"
#include "ads/iniciar_admob.h"
#include "ads/mostrar_jogos.h"
#include "platform/engine/registry.h"

namespace slammed {

// Pairs four component types and their members with string names in the global registry. Two of
// the types expose fields alone, one exposes handlers alone, and AdmobAds exposes both.
void RegisterAdsTypes() {
  Registry& r = Registry::Global();
  // The strings are independent of the C++ identifiers: renaming a member breaks the build at its
  // pointer, but the registered name stays as it was until the string is edited too.
  r.Type<AdmobAds>("AdmobAds")
      .Field("x", &AdmobAds::x)
      .Field("y", &AdmobAds::y)
      .Field("bannerID", &AdmobAds::bannerID)
      .Field("InterestitialID", &AdmobAds::InterestitialID)
      .Field("rewardedID", &AdmobAds::rewardedID)
      .Field("rewardedID2", &AdmobAds::rewardedID2)
      .Field("deviceID", &AdmobAds::deviceID)
      .Handler("RequestBanner", &AdmobAds::RequestBanner)
      .Handler("ShowBanner", &AdmobAds::ShowBanner)
      .Handler("HideBanner", &AdmobAds::HideBanner)
      .Handler("DestroyBanner", &AdmobAds::DestroyBanner)
      .Handler("RequestInterstitial", &AdmobAds::RequestInterstitial)
      .Handler("ShowInterestitial", &AdmobAds::ShowInterestitial)
      .Handler("RequestRewardBasedVideo", &AdmobAds::RequestRewardBasedVideo)
      .Handler("ShowVideoRewarded", &AdmobAds::ShowVideoRewarded);
  r.Type<IniciarAdmob>("IniciarAdmob")
      .Handler("MostrarVideo", &IniciarAdmob::MostrarVideo)
      .Handler("MostrarBanner", &IniciarAdmob::MostrarBanner)
      .Handler("DestruirBanner", &IniciarAdmob::DestruirBanner)
      .Handler("VideoPremiado", &IniciarAdmob::VideoPremiado);
  // This type and the next register the same two field names. Each name is tied to a pointer into
  // its own class, so changing one chain leaves the other as it is.
  r.Type<MostrarBannersNosso>("MostrarBannersNosso")
      .Field("jogosAndroid", &MostrarBannersNosso::jogosAndroid)
      .Field("jogosIOS", &MostrarBannersNosso::jogosIOS);
  r.Type<MostrarNossosJogos>("MostrarNossosJogos")
      .Field("jogosAndroid", &MostrarNossosJogos::jogosAndroid)
      .Field("jogosIOS", &MostrarNossosJogos::jogosIOS);
}

}  // namespace slammed
