// VehicleTuner: applies stance and headlight settings to both wheels of an axle of a rig.
#include "platform/vehicle/vehicle_tuner.h"

#include <cmath>

namespace slammed {

namespace {

float SuspensionValue(float distance) {
  return std::isfinite(distance) && distance > 0 ? distance : VehicleTuner::kMinSuspensionDistance;
}

}  // namespace

void VehicleTuner::SetFrontSuspensionsDistances(const Ref<VehicleRig>& rig, float distance) {
  // Dereferencing before the first setter means an unset or destroyed rig throws while both wheels
  // still hold their old values.
  VehicleRig& r = *rig;
  r.SetSuspensionDistance(kFrontLeft, SuspensionValue(distance));
  r.SetSuspensionDistance(kFrontRight, SuspensionValue(distance));
}

void VehicleTuner::SetRearSuspensionsDistances(const Ref<VehicleRig>& rig, float distance) {
  VehicleRig& r = *rig;
  r.SetSuspensionDistance(kRearLeft, SuspensionValue(distance));
  r.SetSuspensionDistance(kRearRight, SuspensionValue(distance));
}

void VehicleTuner::SetFrontCambers(const Ref<VehicleRig>& rig, float camber) {
  VehicleRig& r = *rig;
  // Both sides get the same signed angle, with no mirroring and no filtering of the value here.
  r.SetCamber(kFrontLeft, camber);
  r.SetCamber(kFrontRight, camber);
}

void VehicleTuner::SetRearCambers(const Ref<VehicleRig>& rig, float camber) {
  VehicleRig& r = *rig;
  r.SetCamber(kRearLeft, camber);
  r.SetCamber(kRearRight, camber);
}

// The rig keeps a single headlight colour, so this just overwrites that field.
void VehicleTuner::SetHeadlightsColor(const Ref<VehicleRig>& rig, Color color) { rig->SetHeadlightColor(color); }

}  // namespace slammed
