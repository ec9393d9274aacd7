// Test kit: a full-throttle launch of one vehicle, timed to 100 km/h at the fixed frame step.
#pragma once

#include "platform/engine/world.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

struct LaunchRun {
  float secondsTo100 = -1;  // -1 when 100 km/h is never reached
  float finalKmh = 0;
};

// Full throttle from where the rig stands for `seconds` of 1/60 s frames.
inline LaunchRun FullThrottle(World& world, VehicleRig& rig, double seconds) {
  constexpr double kStep = 1.0 / 60;
  LaunchRun r;
  rig.SetThrottle(1);
  for (int f = 1; f <= static_cast<int>(seconds * 60); ++f) {
    world.Step(kStep);
    if (r.secondsTo100 < 0 && rig.SpeedKmh() >= 100) r.secondsTo100 = static_cast<float>(f * kStep);
  }
  r.finalKmh = rig.SpeedKmh();
  return r;
}

}  // namespace slammed
