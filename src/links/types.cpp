// Registration of the link components' handlers.
#include "links/types.h"

#include "links/abrir_links_geral.h"
#include "links/facebook_e_playe_app_store.h"
#include "platform/engine/registry.h"

namespace slammed {

void RegisterLinksTypes() {
  static const bool once = [] {
    using A = AbrirLinksGeral;
    Registry::Global()
        .Type<A>("AbrirLinksGeral")
        .Handler("AbrirGrupoFacebook", &A::AbrirGrupoFacebook)
        .Handler("AbrirCanalYoutube", &A::AbrirCanalYoutube)
        .Handler("AbrirInstagramTorvi", &A::AbrirInstagramTorvi)
        .Handler("AbrirDiscord", &A::AbrirDiscord)
        .Handler("AbrirLinkVideo", &A::AbrirLinkVideo)
        .Handler("AbrirJogo1", &A::AbrirJogo1)
        .Handler("AbrirJogo2", &A::AbrirJogo2)
        .Handler("AbrirJogo3", &A::AbrirJogo3)
        .Handler("AbrirJogo4", &A::AbrirJogo4)
        .Handler("AbrirJogo5", &A::AbrirJogo5)
        .Handler("AbrirJogo6", &A::AbrirJogo6)
        .Handler("AbrirJogo7", &A::AbrirJogo7);

    using F = FacebookEPlayeAppStore;
    Registry::Global()
        .Type<F>("FacebookEPlayeAppStore")
        .Handler("AbrirFacebook", &F::AbrirFacebook)
        .Handler("AbrirYoutube", &F::AbrirYoutube)
        .Handler("AbrirInstagramTorvi", &F::AbrirInstagramTorvi)
        .Handler("AbrirDiscord", &F::AbrirDiscord)
        .Handler("AbrirLinkVideo", &F::AbrirLinkVideo)
        .Handler("AbrirJogo1", &F::AbrirJogo1)
        .Handler("AbrirJogo2", &F::AbrirJogo2)
        .Handler("AbrirJogo3", &F::AbrirJogo3)
        .Handler("AbrirJogo4", &F::AbrirJogo4)
        .Handler("AbrirJogo5", &F::AbrirJogo5)
        .Handler("AbrirJogo6", &F::AbrirJogo6)
        .Handler("AbrirJogo7", &F::AbrirJogo7)
        .Handler("Sair", &F::Sair);
    return true;
  }();
  (void)once;
}

}  // namespace slammed
