// The general link buttons.
#include "links/abrir_links_geral.h"

#include "links/installed_app.h"
#include "links/link_settings.h"
#include "platform/os/platform_bridge.h"

namespace slammed {

using namespace links_detail;

bool AbrirLinksGeral::checkPackageAppIsPresent(const std::string& package) const {
  return AppInstalled(PlatformBridge::Current(), package);
}

void AbrirLinksGeral::AbrirPagina(const SocialPage& page, const char* appPackage) const {
  // The answer only matters for a page that names an app address.
  const bool present = !page.app.empty() && checkPackageAppIsPresent(appPackage);
  PlatformBridge::Current().OpenUrl(AddressFor(page, present));
}

void AbrirLinksGeral::AbrirJogo(int number) const {
  PlatformBridge::Current().OpenUrl(CurrentLinkSettings().storePagesAbrirLinksGeral.at(number - 1));
}

void AbrirLinksGeral::AbrirGrupoFacebook() { AbrirPagina(CurrentLinkSettings().facebook, kFacebookApp); }
void AbrirLinksGeral::AbrirCanalYoutube() { AbrirPagina(CurrentLinkSettings().youtube, kYoutubeApp); }
void AbrirLinksGeral::AbrirInstagramTorvi() { AbrirPagina(CurrentLinkSettings().instagram, kInstagramApp); }
void AbrirLinksGeral::AbrirDiscord() { AbrirPagina(CurrentLinkSettings().discord, kDiscordApp); }

// A video address is opened as given: the system hands web video addresses to the video app
// itself when it is installed, so asking first would change nothing.
void AbrirLinksGeral::AbrirLinkVideo(std::string url) { PlatformBridge::Current().OpenUrl(url); }

void AbrirLinksGeral::AbrirJogo1() { AbrirJogo(1); }
void AbrirLinksGeral::AbrirJogo2() { AbrirJogo(2); }
void AbrirLinksGeral::AbrirJogo3() { AbrirJogo(3); }
void AbrirLinksGeral::AbrirJogo4() { AbrirJogo(4); }
void AbrirLinksGeral::AbrirJogo5() { AbrirJogo(5); }
void AbrirLinksGeral::AbrirJogo6() { AbrirJogo(6); }
void AbrirLinksGeral::AbrirJogo7() { AbrirJogo(7); }

}  // namespace slammed
