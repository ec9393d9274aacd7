// PhysicsSystem: one world's rigid-body simulation (a Bullet dynamics world stepped at a fixed
// 1/60 s), its collision layers, trigger contacts, and ray and overlap queries over the colliders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;
class btActionInterface;

namespace slammed {

class Rigidbody;

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // As in common engines, a trigger contact needs a rigid body (kinematic counts) on at least one
  // of the two colliders; static level pieces touching each other report nothing.
  bool triggersNeedRigidbody = true;
  // Sub-steps one frame may run at most; game time beyond them is dropped (a stalled frame must
  // not make the next one take longer still).
  int maxSubSteps = 60;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// A frame service and a world service: the front end (or a test) creates one next to its World;
// it registers itself with the world (World::FindService<PhysicsSystem>() finds it) and
// unregisters when destroyed. The system must not outlive its world.
//
// Colliders and rigid bodies join the simulation when they are enabled and leave it when they
// are disabled or destroyed. A Rigidbody with the solid colliders on its object and below it
// (down to the next Rigidbody) is one Bullet body; any other solid collider is a static piece
// that follows its object; a trigger is a sensor that blocks nothing. Each frame with game time
// passing it runs as many fixed steps of 1/60 s as the game time so far calls for:
//  1. component state goes in: a moved object is taken where it was put, a body's velocity,
//     spin, mass, flags and pending forces are the component's;
//  2. the Bullet world steps (single-threaded, so the same inputs give the same result);
//  3. the results come out: bodies' objects get their new position and rotation, the
//     components their velocities;
//  4. once per frame, every pair of active, enabled colliders of which at least one is a
//     trigger, whose layers do not ignore each other, that overlaps now and did not at the
//     previous frame, gets its contact: OnTriggerEnter(other) on every component of each
//     collider's object (and of its rigid body's object when that is another object), disabled
//     components included. A pair reports again only after it has stopped overlapping (or a
//     collider was switched off).
// Calls run inside the world's error boundary; a destroy from a handler is queued as usual (to
// the end of the frame), and a handler that hides either object ends that contact's remaining
// calls.
class PhysicsSystem : public FrameService {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;

  explicit PhysicsSystem(World& world, PhysicsSettings settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  PhysicsSettings& Settings() { return settings_; }
  World& GetWorld() const { return *world_; }

  void Tick(double unscaledDeltaTime) override;
  // Advances by `dt` seconds of game time (the fixed steps it completes), then reports contacts;
  // Tick calls it with the frame's game time. dt <= 0 steps nothing but still reports contacts.
  void Step(double dt);

  // Objects on these two layers never touch, solid or trigger (either order; a layer may ignore
  // itself).
  void IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore = true);
  bool LayersIgnored(const std::string& a, const std::string& b) const;

  // The nearest collider hit by the ray within maxDistance (solid ones only unless
  // hitTriggers), or nothing. A ray starting inside a shape hits it at distance 0.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers = false);
  // Active, enabled colliders touching the sphere, in the order they joined the simulation.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, bool hitTriggers = true);

  // Trigger pairs currently in contact.
  std::size_t ContactCount() const { return contacts_.size(); }

  // ---- for the kits built on the simulation (vehicle) and the components ----
  btDiscreteDynamicsWorld& Dynamics();
  // The Bullet body of `rb` (brought up to date with the scene first), or nullptr while it takes
  // no part in the simulation.
  btRigidBody* BulletBody(Rigidbody& rb);
  // Steps `action` (a vehicle) with rb's body from now on, replacing any earlier one; the action
  // is dropped when the body leaves the simulation. Returns it, or nullptr when rb takes no part.
  btActionInterface* AttachAction(Rigidbody& rb, std::unique_ptr<btActionInterface> action);
  btActionInterface* ActionOf(const Rigidbody& rb) const;
  // The nearest solid Bullet object along the segment from `from` to `to` that passes the
  // filter (`group`, `mask`) and is not `self`: static boxes and spheres are hit exactly (the
  // shapes' own test), bodies through Bullet. `fraction` is the share of the segment travelled.
  struct SegmentHit {
    btCollisionObject* object = nullptr;
    Vec3 point, normal;
    float fraction = 1;
  };
  std::optional<SegmentHit> CastSegment(Vec3 from, Vec3 to, int group, int mask, const btCollisionObject* self);
  // The solid Bullet objects whose broadphase boxes touch the box lo-hi, that pass the filter and
  // are not `self`, in place of `out`'s contents: one walk of the tree for several short casts.
  void CollectSolids(Vec3 lo, Vec3 hi, int group, int mask, const btCollisionObject* self,
                     std::vector<btCollisionObject*>& out);
  // CastSegment against `among` (CollectSolids' objects, taken as they are) alone.
  std::optional<SegmentHit> CastSegmentAmong(Vec3 from, Vec3 to, const std::vector<btCollisionObject*>& among) const;
  // The lone collider or the rigid body whose Bullet object `o` is (nullptr for none).
  Collider* ColliderOf(const btCollisionObject& o) const;
  Rigidbody* RigidbodyOf(const btCollisionObject& o) const;
  // Called by Collider and Rigidbody when they are enabled, disabled or destroyed.
  void Changed(Collider& c);
  void Changed(Rigidbody& rb);

  struct Impl;

 private:
  using Pair = std::pair<const Collider*, const Collider*>;
  struct Contact {
    Pair key;
    Ref<Collider> a, b;
  };
  bool Qualifies(const Collider& a, const Collider& b) const;
  void Report(Collider& self, Collider& other);
  void ReportContacts();
  void SyncAll();

  World* world_;
  PhysicsSettings settings_;
  std::set<std::pair<std::string, std::string>> ignored_;
  std::vector<Contact> contacts_;
  double pending_ = 0;  // game time not yet stepped
  std::unique_ptr<Impl> impl_;
};

}  // namespace slammed
