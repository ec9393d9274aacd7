// Registration of the link components' handlers.
#include "links/types.h"

#include "links/abrir_links_geral.h"
#include "links/facebook_e_playe_app_store.h"
#include "platform/engine/registry.h"

namespace slammed {
namespace {

// The handlers both components take from LinkButtons.
template <class T>
TypeBuilder<T>& WithLinkButtons(TypeBuilder<T>& b) {
  // One list serves both components, so a handler added here reaches both. The pointers are to
  // LinkButtons members, so T must derive from it.
  return b.Handler("AbrirInstagramTorvi", &LinkButtons::AbrirInstagramTorvi)
      .Handler("AbrirDiscord", &LinkButtons::AbrirDiscord)
      .Handler("AbrirLinkVideo", &LinkButtons::AbrirLinkVideo)
      .Handler("AbrirJogo1", &LinkButtons::AbrirJogo1)
      .Handler("AbrirJogo2", &LinkButtons::AbrirJogo2)
      .Handler("AbrirJogo3", &LinkButtons::AbrirJogo3)
      .Handler("AbrirJogo4", &LinkButtons::AbrirJogo4)
      .Handler("AbrirJogo5", &LinkButtons::AbrirJogo5)
      .Handler("AbrirJogo6", &LinkButtons::AbrirJogo6)
      .Handler("AbrirJogo7", &LinkButtons::AbrirJogo7);
}

}  // namespace

void RegisterLinksTypes() {
  // The static's initialiser runs on the first call only, and later calls skip the registration.
  // If it throws, the next call tries again.
  static const bool once = [] {
    using A = AbrirLinksGeral;
    // The builder needs a name because WithLinkButtons takes a non-const reference, which cannot
    // bind to a temporary.
    auto a = Registry::Global().Type<A>("AbrirLinksGeral");
    a.Handler("AbrirGrupoFacebook", &A::AbrirGrupoFacebook).Handler("AbrirCanalYoutube", &A::AbrirCanalYoutube);
    WithLinkButtons(a);

    using F = FacebookEPlayeAppStore;
    auto f = Registry::Global().Type<F>("FacebookEPlayeAppStore");
    // The handler names differ from those of AbrirLinksGeral, but the pages are shared:
    // AbrirYoutube and AbrirCanalYoutube both end in AbrirYoutubePagina.
    f.Handler("AbrirFacebook", &F::AbrirFacebook).Handler("AbrirYoutube", &F::AbrirYoutube).Handler("Sair", &F::Sair);
    WithLinkButtons(f);
    return true;
  }();
  (void)once;
}

}  // namespace slammed
