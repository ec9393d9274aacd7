// FacebookEPlayeAppStore: the social, video and store-page buttons of a screen, plus its quit button.
#pragma once

#include "links/link_buttons.h"

namespace slammed {

// Same opening rules as AbrirLinksGeral, with its own list of store pages.
class FacebookEPlayeAppStore : public LinkButtons {
 public:
  FacebookEPlayeAppStore() : LinkButtons(&LinkSettings::storePagesFacebookEPlayeAppStore) {}

  // ---- scene bindings (with those of LinkButtons) ----
  void AbrirFacebook() { AbrirFacebookPagina(); }
  void AbrirYoutube() { AbrirYoutubePagina(); }
  // Asks the platform to end the application.
  void Sair();
};

}  // namespace slammed
