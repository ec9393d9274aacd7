// FacebookEPlayeAppStore: the social, video and store-page buttons of a screen, plus its quit button.
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace slammed {

struct SocialPage;

// Same opening rules as AbrirLinksGeral, with its own list of store pages.
class FacebookEPlayeAppStore : public Component {
 public:
  // ---- scene bindings ----
  void AbrirFacebook();
  void AbrirYoutube();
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
  // Asks the platform to end the application.
  void Sair();

 private:
  bool checkPackageAppIsPresent(const std::string& package) const;
  void AbrirPagina(const SocialPage& page, const char* appPackage) const;
  void AbrirJogo(int number) const;
};

}  // namespace slammed
