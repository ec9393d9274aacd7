// PhysicsSystem: the physics step of one world — integrates rigid bodies with game time and
// reports trigger contacts as they begin — plus ray and overlap queries over the colliders.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace slammed {

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // As in common engines, a trigger contact needs a rigid body (kinematic counts) on at least one
  // of the two colliders; static level pieces touching each other report nothing.
  bool triggersNeedRigidbody = true;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// A frame service: the front end (or a test) creates one next to its World; it registers itself
// with the world and unregisters when destroyed. Each frame with game time passing (DeltaTime()
// > 0) it runs one step:
//  1. every active, enabled, non-kinematic Rigidbody integrates its forces over DeltaTime();
//  2. every pair of active, enabled colliders of which at least one is a trigger, whose layers
//     do not ignore each other, that overlaps now and did not at the previous step, gets its
//     contact: OnTriggerEnter(other) on every component of each collider's object (and of its
//     rigid body's object when that is another object), disabled components included. A pair
//     reports again only after it has stopped overlapping (or a collider was switched off).
// Calls run inside the world's error boundary; a destroy from a handler is queued as usual (to
// the end of the frame), and a handler that hides either object ends that contact's remaining
// calls. The system must not outlive its world.
class PhysicsSystem : public FrameService {
 public:
  explicit PhysicsSystem(World& world, PhysicsSettings settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The most recently created live system, or nullptr.
  static PhysicsSystem* Current();

  PhysicsSettings& Settings() { return settings_; }
  World& GetWorld() const { return *world_; }

  void Tick(double unscaledDeltaTime) override;
  // One step of `dt` seconds (integration, then contacts); Tick calls it with the frame's game
  // time. dt <= 0 integrates nothing but still reports contacts.
  void Step(double dt);

  // Objects on these two layers never touch (either order).
  void IgnoreLayerCollision(const std::string& a, const std::string& b, bool ignore = true);
  bool LayersIgnored(const std::string& a, const std::string& b) const;

  // The nearest collider hit by the ray within maxDistance (solid ones only unless
  // hitTriggers), or nothing. A ray starting inside a shape hits it at distance 0.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers = false) const;
  // Active, enabled colliders touching the sphere, in scene order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, bool hitTriggers = true) const;

  // Trigger pairs currently in contact.
  std::size_t ContactCount() const { return contacts_.size(); }

 private:
  using Pair = std::pair<const Collider*, const Collider*>;
  struct Contact {
    Pair key;
    Ref<Collider> a, b;
  };
  std::vector<Collider*> LiveColliders() const;
  bool Qualifies(const Collider& a, const Collider& b) const;
  void Report(Collider& self, Collider& other);

  World* world_;
  PhysicsSettings settings_;
  std::set<std::pair<std::string, std::string>> ignored_;
  std::vector<Contact> contacts_;
};

}  // namespace slammed
