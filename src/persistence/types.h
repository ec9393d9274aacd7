// Registers the persistence subsystem's component types (the save controller) with the type registry.
#pragma once

namespace slammed {

// Idempotent; tests and the app call it before loading content.
void RegisterPersistenceTypes();

}  // namespace slammed
