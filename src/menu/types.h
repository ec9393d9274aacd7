// Registers the menu subsystem's component types with the type registry.
#pragma once

namespace slammed {

// MenuController (car and track side), LoadingBarScript and SwiperController with their scene
// fields and handlers. Idempotent; tests and the app call it before loading content.
void RegisterMenuTypes();

}  // namespace slammed
