// Collider shapes in world space and the overlap and ray tests between them.
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shapes.h"

namespace slammed {

namespace {
// Turns colliders into plain world-space shapes and tests those for overlap and ray hits. The
// setters store a value and then report the change to the physics system, if the world has one;
// enabling and disabling report as well. ShapeOf reads the collider's current transform into a
// Shape, so Overlap and Ray work on values alone, without game objects.
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Get(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
}  // namespace

// The search starts at the collider's own object, so the nearest body up the parent chain wins.
Rigidbody* Collider::AttachedRigidbody() const {
  for (GameObject* o = &gameObject(); o; o = o->Parent())
    if (auto* rb = o->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (auto* p = world().FindService<PhysicsSystem>()) p->Changed(*this);
}

void Collider::OnDisable() {
  if (auto* p = world().FindService<PhysicsSystem>()) p->Changed(*this);
}

void Collider::Reshaped() {
  // A collider that is off reports nothing here; OnEnable does so once it is turned on.
  if (IsActiveAndEnabled())
    if (auto* p = world().FindService<PhysicsSystem>()) p->Changed(*this);
}

void Collider::SetIsTrigger(bool t) {
  isTrigger_ = t;
  Reshaped();
}

void Collider::SetCenter(Vec3 c) {
  center_ = c;
  Reshaped();
}

Vec3 Collider::WorldCenter() const { return gameObject().TransformPoint(center_); }

void BoxCollider::SetSize(Vec3 s) {
  size_ = Abs(s);
  Reshaped();
}

Vec3 BoxCollider::WorldHalfExtents() const {
  Vec3 s = gameObject().LossyScale();
  // Absolute again because a mirrored object has negative scale: size 2 under scale -3 gives a
  // half extent of 3.
  return Abs({size_.x * s.x, size_.y * s.y, size_.z * s.z}) * 0.5f;
}

void SphereCollider::SetRadius(float r) {
  // NaN needs its own test, since r < 0 is false for it.
  radius_ = std::isnan(r) || r < 0 ? 0 : r;
  Reshaped();
}

float SphereCollider::WorldRadius() const {
  Vec3 s = Abs(gameObject().LossyScale());
  // The largest axis scale keeps the shape a sphere: radius 0.5 under scale (1, 2, 3) becomes 1.5.
  return std::fabs(radius_) * std::max({s.x, s.y, s.z});
}

bool CollidersOverlap(const Collider& a, const Collider& b) {
  auto sa = physics_detail::ShapeOf(a), sb = physics_detail::ShapeOf(b);
  return sa && sb && physics_detail::Overlap(*sa, *sb);
}

namespace physics_detail {

// Gives nothing for a collider that is neither box nor sphere; CollidersOverlap then answers
// false.
std::optional<Shape> ShapeOf(const Collider& c) {
  Shape s;
  s.center = c.WorldCenter();
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    s.kind = Shape::Box;
    s.rotation = c.gameObject().Rotation();
    s.half = box->WorldHalfExtents();
    return s;
  }
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    s.kind = Shape::Sphere;
    s.radius = sphere->WorldRadius();
    return s;
  }
  return std::nullopt;
}

namespace {

// Squared distance from a world point to a box.
float SqrDistanceToBox(const Shape& box, Vec3 p) {
  // The conjugate undoes a unit rotation, bringing the point into the box's own axes.
  Vec3 local = box.rotation.Conjugate().Rotate(p - box.center);
  // Clamped at 0 on axes where the point lies within the box: with half extent 1, a local 3 gives
  // 2 and a local 0.5 gives 0.
  Vec3 d{std::max(std::fabs(local.x) - box.half.x, 0.0f), std::max(std::fabs(local.y) - box.half.y, 0.0f),
         std::max(std::fabs(local.z) - box.half.z, 0.0f)};
  return d.SqrMagnitude();
}

// Separating-axis test of two oriented boxes; touching counts as overlap.
bool BoxesOverlap(const Shape& a, const Shape& b) {
  const float eps = 1e-6f;
  Vec3 A[3] = {a.rotation.Rotate({1, 0, 0}), a.rotation.Rotate({0, 1, 0}), a.rotation.Rotate({0, 0, 1})};
  Vec3 B[3] = {b.rotation.Rotate({1, 0, 0}), b.rotation.Rotate({0, 1, 0}), b.rotation.Rotate({0, 0, 1})};
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = A[i].Dot(B[j]);
      // Near-parallel edges have a cross product close to zero, leaving rounding noise on both
      // sides of the edge tests. The small margin keeps that noise from passing for a gap.
      AbsR[i][j] = std::fabs(R[i][j]) + eps;
    }
  Vec3 d = b.center - a.center;
  float t[3] = {d.Dot(A[0]), d.Dot(A[1]), d.Dot(A[2])};
  float ea[3] = {a.half.x, a.half.y, a.half.z}, eb[3] = {b.half.x, b.half.y, b.half.z};
  // Face axes of a. Two unrotated boxes with half extents 1 and centres 3 apart on x are separate,
  // as 3 exceeds about 2.
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  // Face axes of b, with the centre offset projected through R.
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    // The axis A[i] x B[j] is perpendicular to both edges, so only the other two extents of each
    // box count. It is not normalised; both sides of the comparison scale alike.
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (dist > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

bool Overlap(const Shape& a, const Shape& b) {
  if (a.kind == Shape::Sphere && b.kind == Shape::Sphere) {
    float r = a.radius + b.radius;
    // Squared to avoid a root; touching counts, as radii 1 and 2 at distance 3 give 9 <= 9.
    return (a.center - b.center).SqrMagnitude() <= r * r;
  }
  if (a.kind == Shape::Box && b.kind == Shape::Box) return BoxesOverlap(a, b);
  const Shape& box = a.kind == Shape::Box ? a : b;
  const Shape& sphere = a.kind == Shape::Box ? b : a;
  return SqrDistanceToBox(box, sphere.center) <= sphere.radius * sphere.radius;
}

// The direction must have unit length: the sphere's quadratic leaves out its leading factor, and t
// is compared with maxDistance as a distance.
std::optional<RayHit> Ray(const Shape& s, Vec3 origin, Vec3 dir, float maxDistance) {
  if (s.kind == Shape::Sphere) {
    Vec3 m = origin - s.center;
    float c = m.SqrMagnitude() - s.radius * s.radius;
    // An origin inside or on the sphere hits at distance 0, with the normal facing back along the
    // ray.
    if (c <= 0) return RayHit{0, origin, (dir * -1.0f)};
    float b = m.Dot(dir);
    // The origin is outside by now, so a ray heading away from the centre cannot hit.
    if (b > 0) return std::nullopt;
    float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    // The nearer root is the entry point. With the centre 5 ahead and radius 1, b is -5, c is 24,
    // disc is 1 and t is 4.
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return std::nullopt;
    Vec3 p = origin + dir * t;
    return RayHit{t, p, (p - s.center).Normalized()};
  }
  Quat inv = s.rotation.Conjugate();
  Vec3 o = inv.Rotate(origin - s.center), d = inv.Rotate(dir);
  // The stretch of the ray still inside every slab checked so far; each axis can only narrow it.
  float tmin = 0, tmax = maxDistance;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    float oi = Get(o, i), di = Get(d, i), hi = Get(s.half, i);
    // A ray parallel to this slab would divide by almost zero; it misses if it starts outside and
    // is otherwise not limited by this axis.
    if (std::fabs(di) < 1e-12f) {
      if (oi < -hi || oi > hi) return std::nullopt;
      continue;
    }
    float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
    // A ray moving towards plus enters through the minus face, so the normal is negative unless
    // the two distances swap.
    float entrySign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      entrySign = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = entrySign;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  if (axis < 0) return RayHit{0, origin, dir * -1.0f};  // starts inside
  Vec3 n{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
  // Rotation keeps lengths, so tmin from box space holds in world space; only the normal must be
  // turned back.
  return RayHit{tmin, origin + dir * tmin, s.rotation.Rotate(n)};
}

}  // namespace physics_detail
}  // namespace slammed
