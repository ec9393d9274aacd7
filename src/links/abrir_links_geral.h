// AbrirLinksGeral: buttons that open the maker's social pages, a video address and the store
// pages of the maker's other games.
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace slammed {

struct SocialPage;

// Addresses come from the installed LinkSettings. A social page opens in its service's app
// when that app is installed and the settings give the app's address, else in the browser.
class AbrirLinksGeral : public Component {
 public:
  // ---- scene bindings ----
  void AbrirGrupoFacebook();
  void AbrirCanalYoutube();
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

 private:
  bool checkPackageAppIsPresent(const std::string& package) const;
  void AbrirPagina(const SocialPage& page, const char* appPackage) const;
  void AbrirJogo(int number) const;
};

}  // namespace slammed
