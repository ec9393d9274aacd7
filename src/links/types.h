// Registers the link components with the type registry.
#pragma once

namespace slammed {

// AbrirLinksGeral and FacebookEPlayeAppStore with their handlers (neither has scene fields).
// Idempotent; tests and the app call it before loading content.
void RegisterLinksTypes();

}  // namespace slammed
