// LinkButtons: what both link components do: social pages through the installed-app query, a
// video address, and the seven store pages of the component's own list.
#pragma once

#include <array>
#include <string>

#include "links/link_settings.h"
#include "platform/engine/component.h"

namespace slammed {

// Addresses come from the world's LinkSettings. A social page opens in its service's app
// when that app is installed and the settings give the app's address, else in the browser.
class LinkButtons : public Component {
 public:
  using StorePages = std::array<std::string, LinkSettings::kStorePages> LinkSettings::*;

  // ---- scene bindings ----
  void AbrirInstagramTorvi();
  void AbrirDiscord();
  // Opens exactly `url`.
  void AbrirLinkVideo(std::string url);
  // Store pages 1 to 7 of this component's list.
  void AbrirJogo1();
  void AbrirJogo2();
  void AbrirJogo3();
  void AbrirJogo4();
  void AbrirJogo5();
  void AbrirJogo6();
  void AbrirJogo7();

 protected:
  explicit LinkButtons(StorePages storePages) : storePages_(storePages) {}
  void AbrirFacebookPagina() const;
  void AbrirYoutubePagina() const;

 private:
  const LinkSettings& Settings() const;
  bool checkPackageAppIsPresent(const std::string& package) const;
  void AbrirPagina(const SocialPage& page, const char* appPackage) const;
  void AbrirJogo(int number) const;

  StorePages storePages_;
};

}  // namespace slammed
