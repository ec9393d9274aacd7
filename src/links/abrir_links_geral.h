// AbrirLinksGeral: buttons that open the maker's social pages, a video address and the store
// pages of the maker's other games.
#pragma once

#include "links/link_buttons.h"

namespace slammed {

class AbrirLinksGeral : public LinkButtons {
 public:
  AbrirLinksGeral() : LinkButtons(&LinkSettings::storePagesAbrirLinksGeral) {}

  // ---- scene bindings (with those of LinkButtons) ----
  void AbrirGrupoFacebook() { AbrirFacebookPagina(); }
  void AbrirCanalYoutube() { AbrirYoutubePagina(); }
};

}  // namespace slammed
