// Registration of the vehicle kit's component types (rig, waypoints, registry, camera, engine sound).
#pragma once

namespace slammed {

// Idempotent; tests and the app call it before loading content.
void RegisterVehicleTypes();

}  // namespace slammed
