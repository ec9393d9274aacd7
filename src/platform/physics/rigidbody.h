// Rigidbody: a body the physics step moves — velocity, spin, mass, forces, gravity, kinematic flag.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

void RegisterPhysicsTypes();

enum class ForceMode {
  Force,           // mass-scaled, over the step time
  Acceleration,    // over the step time, mass ignored
  Impulse,         // mass-scaled, at once
  VelocityChange,  // at once, mass ignored
};

class Rigidbody : public Component {
 public:
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(Vec3 v) { velocity_ = v; }
  // Radians per second about each world axis.
  Vec3 AngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vec3 w) { angularVelocity_ = w; }
  // Kilograms; values at or below 1e-7 (or not a number) are taken as 1e-7.
  float Mass() const { return mass_; }
  void SetMass(float kg);
  // A kinematic body is not moved by the physics step and keeps no pending forces; it still
  // takes part in trigger contacts.
  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool k);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool g) { useGravity_ = g; }
  // Linear and angular damping per second (0: none); negatives are taken as 0.
  float Drag() const { return drag_; }
  void SetDrag(float d);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);

  // Forces collect until the next physics step, which applies and clears them. Ignored while
  // kinematic.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Torque about the body's inertia (from its colliders' shapes; a unit inertia per kilogram
  // for a body without colliders). The Impulse and VelocityChange modes take the unit inertia.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  Vec3 PendingForce() const { return force_; }
  Vec3 PendingTorque() const { return torque_; }
  // The physics step calls this once it has applied the pending forces.
  void ClearPendingForces() { force_ = torque_ = {}; }

  // The body joins the world's physics system while enabled.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void RegisterPhysicsTypes();
  friend class PhysicsSystem;
  // The simulation holding this body and its entry there, while it takes part: the per-frame
  // look-ups of the vehicle kit go straight to it.
  const void* simulation_ = nullptr;
  void* simulationEntry_ = nullptr;
  Vec3 velocity_{};
  Vec3 angularVelocity_{};
  float mass_ = 1;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  Vec3 force_{};   // pending acceleration-scaled force (N)
  Vec3 torque_{};  // pending torque
};

}  // namespace slammed
