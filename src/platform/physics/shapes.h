// World-space shapes of the colliders and the overlap and ray tests on them (physics internals).
#pragma once

#include <optional>

#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace slammed::physics_detail {

struct Shape {
  enum Kind { Box, Sphere } kind = Sphere;
  Vec3 center;
  Quat rotation;   // boxes
  Vec3 half;       // boxes: half-extents along the box axes
  float radius = 0;  // spheres
};

// nullopt for a collider kind without a shape.
std::optional<Shape> ShapeOf(const Collider& c);
bool Overlap(const Shape& a, const Shape& b);

struct RayHit {
  float distance = 0;
  Vec3 point;
  Vec3 normal;
};
// `dir` is a unit vector.
std::optional<RayHit> Ray(const Shape& s, Vec3 origin, Vec3 dir, float maxDistance);

}  // namespace slammed::physics_detail
