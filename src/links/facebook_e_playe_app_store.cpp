// The quit button of FacebookEPlayeAppStore; its links are LinkButtons'.
#include "links/facebook_e_playe_app_store.h"

#include "platform/engine/world.h"
#include "platform/os/platform_bridge.h"

namespace slammed {

void FacebookEPlayeAppStore::Sair() { world().Service<PlatformBridge>().Quit(); }

}  // namespace slammed
