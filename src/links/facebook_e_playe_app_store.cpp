// The social, video, store-page and quit buttons of FacebookEPlayeAppStore.
#include "links/facebook_e_playe_app_store.h"

#include "links/installed_app.h"
#include "links/link_settings.h"
#include "platform/os/platform_bridge.h"

namespace slammed {

using namespace links_detail;

bool FacebookEPlayeAppStore::checkPackageAppIsPresent(const std::string& package) const {
  return AppInstalled(PlatformBridge::Current(), package);
}

void FacebookEPlayeAppStore::AbrirPagina(const SocialPage& page, const char* appPackage) const {
  // The answer only matters for a page that names an app address.
  const bool present = !page.app.empty() && checkPackageAppIsPresent(appPackage);
  PlatformBridge::Current().OpenUrl(AddressFor(page, present));
}

void FacebookEPlayeAppStore::AbrirJogo(int number) const {
  PlatformBridge::Current().OpenUrl(CurrentLinkSettings().storePagesFacebookEPlayeAppStore.at(number - 1));
}

void FacebookEPlayeAppStore::AbrirFacebook() { AbrirPagina(CurrentLinkSettings().facebook, kFacebookApp); }
void FacebookEPlayeAppStore::AbrirYoutube() { AbrirPagina(CurrentLinkSettings().youtube, kYoutubeApp); }
void FacebookEPlayeAppStore::AbrirInstagramTorvi() { AbrirPagina(CurrentLinkSettings().instagram, kInstagramApp); }
void FacebookEPlayeAppStore::AbrirDiscord() { AbrirPagina(CurrentLinkSettings().discord, kDiscordApp); }

// Opened as given, as AbrirLinksGeral does.
void FacebookEPlayeAppStore::AbrirLinkVideo(std::string url) { PlatformBridge::Current().OpenUrl(url); }

void FacebookEPlayeAppStore::AbrirJogo1() { AbrirJogo(1); }
void FacebookEPlayeAppStore::AbrirJogo2() { AbrirJogo(2); }
void FacebookEPlayeAppStore::AbrirJogo3() { AbrirJogo(3); }
void FacebookEPlayeAppStore::AbrirJogo4() { AbrirJogo(4); }
void FacebookEPlayeAppStore::AbrirJogo5() { AbrirJogo(5); }
void FacebookEPlayeAppStore::AbrirJogo6() { AbrirJogo(6); }
void FacebookEPlayeAppStore::AbrirJogo7() { AbrirJogo(7); }

void FacebookEPlayeAppStore::Sair() { PlatformBridge::Current().Quit(); }

}  // namespace slammed
