// ChaseCamera: eases toward a point behind and above its target and looks at the target.
#include "platform/vehicle/chase_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

// Rotation whose forward (+z) points along `dir`, with no roll.
Quat LookRotation(Vec3 dir) {
  Vec3 d = dir.Normalized();
  if (d.SqrMagnitude() == 0) return Quat::Identity();
  float yaw = std::atan2(d.x, d.z) * kRadToDeg;
  // A positive turn about +x tips +z downwards, hence the minus sign: looking straight down gives
  // 90 degrees. The clamp keeps a rounding error just past 1 from making asin return NaN.
  float pitch = std::asin(std::clamp(-d.y, -1.0f, 1.0f)) * kRadToDeg;
  return Quat::Yaw(yaw) * Quat::AxisAngle({1, 0, 0}, pitch);
}

}  // namespace

ChaseCamera::ChaseCamera(ChaseCameraDef def) : def_(def) {}

void ChaseCamera::SetTarget(const Ref<GameObject>& target) { target_ = target; }

GameObject* ChaseCamera::FollowedObject() const {
  if (GameObject* t = target_.get()) return t;
  if (VehicleRegistry* registry = VehicleRegistry::Existing())
    if (VehicleRig* rig = registry->ActivePlayerVehicle()) return &rig->gameObject();
  return nullptr;
}

Vec3 ChaseCamera::DesiredPosition(const GameObject& target) const {
  Vec3 fwd = target.Forward();
  Vec3 flat = Vec3{fwd.x, 0, fwd.z}.Normalized();
  // A target pointing straight up or down has no heading, so the camera falls back to trailing
  // along +z.
  if (flat.SqrMagnitude() == 0) flat = {0, 0, 1};
  return target.Position() - flat * def_.distance + Vec3{0, def_.height, 0};
}

void ChaseCamera::Follow(float dt) {
  GameObject* target = FollowedObject();
  if (!target) return;
  GameObject& self = gameObject();
  Vec3 desired = DesiredPosition(*target);
  // The first step also counts as a new target, because lastFollowed_ starts empty.
  if (def_.snapOnNewTarget && lastFollowed_.get() != target) {
    self.SetPosition(desired);
  } else if (dt > 0 && std::isfinite(dt)) {
    // The share of the gap closed depends on elapsed time, not frame count: rate 8 over 1/60 s
    // closes about 12%, and two half steps equal one whole step.
    float t = 1 - std::exp(-std::max(0.0f, def_.followRate) * dt);
    Vec3 p = self.Position();
    self.SetPosition(p + (desired - p) * t);
  }
  lastFollowed_ = target;
  // Aimed after the move, so the rotation fits the new position.
  Vec3 look = target->Position() + Vec3{0, def_.lookHeight, 0};
  self.SetRotation(LookRotation(look - self.Position()));
}

void ChaseCamera::Update() { Follow(static_cast<float>(world().DeltaTime())); }

}  // namespace slammed
