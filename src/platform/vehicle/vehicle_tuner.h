// VehicleTuner: the customization setters the workshop and start-up apply to a car's rig.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/ref.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

// Each setter takes the car's rig (a Ref, a pointer or the rig itself) and throws
// NullReferenceError when the rig is not set or was destroyed.
class VehicleTuner {
 public:
  // Suspension travel of both front (rear) wheels. A value of 0 or less becomes 0.05.
  static void SetFrontSuspensionsDistances(const Ref<VehicleRig>& rig, float distance);
  static void SetRearSuspensionsDistances(const Ref<VehicleRig>& rig, float distance);
  // Camber angle, degrees, of both front (rear) wheels.
  static void SetFrontCambers(const Ref<VehicleRig>& rig, float camber);
  static void SetRearCambers(const Ref<VehicleRig>& rig, float camber);
  static void SetHeadlightsColor(const Ref<VehicleRig>& rig, Color color);

  // The smallest suspension distance the tuner hands to a rig.
  static constexpr float kMinSuspensionDistance = 0.05f;
};

}  // namespace slammed
