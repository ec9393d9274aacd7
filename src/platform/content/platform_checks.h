// Load-time checks of the platform's own components in content: values the physics, the vehicle
// rig and the race manager cannot run with are refused when the file loads.
#pragma once

namespace slammed {

class ContentLibrary;

// Every template and scene: a Rigidbody's mass and a VehicleRig's mass are above 0, its maximum
// torque is 0 or more and its rev limiter (redline) above 0; every opponent template a
// RaceTracker names is a loaded template.
void AddPlatformContentChecks(ContentLibrary& library);

}  // namespace slammed
