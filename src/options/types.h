// Registers the options subsystem's component types with the type registry.
#pragma once

namespace slammed {

// OpceosController, SelecionarQualidade and FrameRateCounter with their scene fields and
// handlers. Idempotent; tests and the app call it before loading content.
void RegisterOptionsTypes();

}  // namespace slammed
