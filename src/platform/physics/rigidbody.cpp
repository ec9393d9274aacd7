// Rigid body forces and the explicit integration step.
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"

namespace slammed {

namespace {
constexpr float kMinMass = 1e-7f;
constexpr float kPi = 3.14159265358979323846f;

float NonNegative(float v, float current) {
  if (std::isnan(v)) return current;
  return v < 0 ? 0 : v;
}

Quat Normalized(Quat q) {
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(n > 1e-9f)) return Quat::Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}
}  // namespace

void Rigidbody::SetMass(float kg) { mass_ = std::isnan(kg) || kg < kMinMass ? kMinMass : kg; }

void Rigidbody::SetKinematic(bool k) {
  kinematic_ = k;
  if (k) force_ = torque_ = {};
}

void Rigidbody::SetDrag(float d) { drag_ = NonNegative(d, drag_); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = NonNegative(d, angularDrag_); }

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * mass_; break;
    case ForceMode::Impulse: velocity_ += f * (1.0f / std::max(mass_, kMinMass)); break;
    case ForceMode::VelocityChange: velocity_ += f; break;
  }
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: torque_ += t * mass_; break;
    case ForceMode::Impulse: angularVelocity_ += t * (1.0f / std::max(mass_, kMinMass)); break;
    case ForceMode::VelocityChange: angularVelocity_ += t; break;
  }
}

void Rigidbody::Integrate(double dt, Vec3 gravity) {
  if (kinematic_ || !(dt > 0)) {
    force_ = torque_ = {};
    return;
  }
  const float h = static_cast<float>(dt);
  // Content writes the fields directly, so the limits are applied here again.
  const float invMass = 1.0f / (mass_ >= kMinMass ? mass_ : kMinMass);
  const float drag = drag_ > 0 ? drag_ : 0, angularDrag = angularDrag_ > 0 ? angularDrag_ : 0;
  Vec3 acc = force_ * invMass;
  if (useGravity_) acc += gravity;
  velocity_ = (velocity_ + acc * h) * (1.0f / (1.0f + drag * h));
  angularVelocity_ = (angularVelocity_ + torque_ * invMass * h) * (1.0f / (1.0f + angularDrag * h));
  force_ = torque_ = {};

  GameObject& o = gameObject();
  o.SetPosition(o.Position() + velocity_ * h);
  float speed = angularVelocity_.Magnitude();
  if (speed > 1e-9f) {
    Quat turn = Quat::AxisAngle(angularVelocity_, speed * h * 180.0f / kPi);
    o.SetRotation(Normalized(turn * o.Rotation()));
  }
}

}  // namespace slammed
