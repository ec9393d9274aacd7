// Rigid body forces, and the body joining and leaving its world's physics system.
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"

namespace slammed {

namespace {
// Smallest mass a body may have; being above zero, it keeps the impulse divisions below finite.
constexpr float kMinMass = 1e-7f;

// NaN needs its own test: it compares false with 0, so the sign check alone would let it through.
// The current value stays instead.
float NonNegative(float v, float current) {
  if (std::isnan(v)) return current;
  return v < 0 ? 0 : v;
}
}  // namespace

void Rigidbody::SetMass(float kg) { mass_ = std::isnan(kg) || kg < kMinMass ? kMinMass : kg; }

// Pending force and torque are dropped on turning kinematic, so none carry over when the body is
// released; the velocities stay.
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
    // The floor is applied again because the "mass" scene field binds mass_ directly, not SetMass.
    // At mass 2, an impulse of 10 adds 5 to the velocity.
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

// Does nothing in a world without a physics system.
void Rigidbody::OnEnable() {
  if (auto* p = world().FindService<PhysicsSystem>()) p->Changed(*this);
}

void Rigidbody::OnDisable() {
  if (auto* p = world().FindService<PhysicsSystem>()) p->Changed(*this);
}

}  // namespace slammed
