// The link buttons' shared behaviour.
#include "links/link_buttons.h"

#include "links/installed_app.h"
#include "platform/engine/world.h"
#include "platform/os/platform_bridge.h"

namespace slammed {

using namespace links_detail;

const LinkSettings& LinkButtons::Settings() const { return world().Service<LinkSettings>(); }

bool LinkButtons::checkPackageAppIsPresent(const std::string& package) const {
  return AppInstalled(world().Service<PlatformBridge>(), package);
}

void LinkButtons::AbrirPagina(const SocialPage& page, const char* appPackage) const {
  // The answer only matters for a page that names an app address.
  const bool present = !page.app.empty() && checkPackageAppIsPresent(appPackage);
  world().Service<PlatformBridge>().OpenUrl(AddressFor(page, present));
}

void LinkButtons::AbrirJogo(int number) const {
  world().Service<PlatformBridge>().OpenUrl((Settings().*storePages_).at(number - 1));
}

void LinkButtons::AbrirFacebookPagina() const { AbrirPagina(Settings().facebook, kFacebookApp); }
void LinkButtons::AbrirYoutubePagina() const { AbrirPagina(Settings().youtube, kYoutubeApp); }
void LinkButtons::AbrirInstagramTorvi() { AbrirPagina(Settings().instagram, kInstagramApp); }
void LinkButtons::AbrirDiscord() { AbrirPagina(Settings().discord, kDiscordApp); }

// A video address is opened as given: the system hands web video addresses to the video app
// itself when it is installed, so asking first would change nothing.
void LinkButtons::AbrirLinkVideo(std::string url) { world().Service<PlatformBridge>().OpenUrl(url); }

void LinkButtons::AbrirJogo1() { AbrirJogo(1); }
void LinkButtons::AbrirJogo2() { AbrirJogo(2); }
void LinkButtons::AbrirJogo3() { AbrirJogo(3); }
void LinkButtons::AbrirJogo4() { AbrirJogo(4); }
void LinkButtons::AbrirJogo5() { AbrirJogo(5); }
void LinkButtons::AbrirJogo6() { AbrirJogo(6); }
void LinkButtons::AbrirJogo7() { AbrirJogo(7); }

}  // namespace slammed
