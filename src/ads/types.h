// Registration of the advertising components' fields and handlers.
#pragma once

namespace slammed {

// Idempotent; tests and the app call it once at start-up.
void RegisterAdsTypes();

}  // namespace slammed
