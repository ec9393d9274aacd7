// Colliders: box and sphere shapes on an object, solid or trigger; the physics step reports
// trigger contacts between them.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

void RegisterPhysicsTypes();
class Rigidbody;

class Collider : public Component {
 public:
  // A trigger reports contacts and blocks nothing.
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool t);
  // Shape centre in the object's local space.
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 c);

  // The rigid body on this object or the nearest ancestor carrying one, or nullptr (static).
  Rigidbody* AttachedRigidbody() const;
  // Centre in world space.
  Vec3 WorldCenter() const;

  // The collider joins the world's physics system while enabled.
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Tells the physics system the shape changed (while the collider takes part).
  void Reshaped();

 private:
  friend void RegisterPhysicsTypes();
  bool isTrigger_ = false;
  Vec3 center_{};
};

class BoxCollider : public Collider {
 public:
  // Full edge lengths in local space; negative components are taken as their size.
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 s);
  // Half-extents in world units (scaled by the object's world scale).
  Vec3 WorldHalfExtents() const;

 private:
  friend void RegisterPhysicsTypes();
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  // Local radius; negatives are taken as 0.
  float Radius() const { return radius_; }
  void SetRadius(float r);
  // Radius in world units (scaled by the largest component of the object's world scale).
  float WorldRadius() const;

 private:
  friend void RegisterPhysicsTypes();
  float radius_ = 0.5f;
};

// True when the two shapes touch or intersect (touching counts). Other collider kinds: false.
bool CollidersOverlap(const Collider& a, const Collider& b);

}  // namespace slammed
