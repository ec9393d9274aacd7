// Small value types shared by every layer: vectors, quaternions, colours, and the unit constants.
#pragma once

#include <cmath>
#include <ostream>

namespace slammed {

// Provides plain float value types whose operators return new values, along with the angle and
// speed conversions used with them. Angles enter and leave the quaternion functions in degrees and
// are converted to radians only around the trigonometric calls. Rotations are built from an axis
// and angle, combined by multiplication and applied with Rotate, which YawDegrees also uses to
// read a heading back.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kGravity = 9.81f;  // m/s^2
// 3.6 is 3600 seconds over 1000 metres: 90 km/h gives 25 m/s.
inline constexpr float KmhToMs(float kmh) { return kmh / 3.6f; }
inline constexpr float MsToKmh(float ms) { return ms * 3.6f; }

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  float SqrMagnitude() const { return x * x + y * y; }
  // t is not clamped: from 0 to 10, t = 0.5 gives 5 and t = 2 gives 20.
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Magnitude() const { return std::sqrt(Dot(*this)); }
  float SqrMagnitude() const { return Dot(*this); }
  Vec3 Normalized() const {
    float m = Magnitude();
    // Too short a vector has no usable direction and gives zero, avoiding a division by zero; a
    // NaN length fails the comparison and gives zero too.
    return m > 1e-9f ? *this * (1.0f / m) : Vec3{};
  }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
};

// Rotation quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  // Compares components exactly, so q and its negation differ here although they rotate alike.
  friend bool operator==(const Quat&, const Quat&) = default;

  static Quat Identity() { return {}; }
  static Quat AxisAngle(Vec3 axis, float degrees) {
    Vec3 a = axis.Normalized();
    // A unit quaternion holds the sine and cosine of half the angle, since Rotate applies it twice
    // over.
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
  }
  // Heading about +y, in degrees.
  static Quat Yaw(float degrees) { return AxisAngle({0, 1, 0}, degrees); }

  // Undoes the rotation only for a unit quaternion, as nothing divides by the norm.
  Quat Conjugate() const { return {-x, -y, -z, w}; }
  // The right operand acts first: (a * b).Rotate(v) matches a.Rotate(b.Rotate(v)) for unit
  // quaternions.
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates v (assumes a unit quaternion; a non-unit one also scales by its squared norm).
  Vec3 Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Two cross products replace two full quaternion products. For Yaw(90) and v = (0, 0, 1), t is
    // about (1.414, 0, 0), t * w adds (1, 0, 0) and u.Cross(t) adds (0, 0, -1), giving (1, 0, 0).
    Vec3 t = u.Cross(v) * 2.0f;
    return v + t * w + u.Cross(t);
  }
  // Heading in degrees about +y, from the forward vector (+z).
  float YawDegrees() const {
    Vec3 f = Rotate({0, 0, 1});
    // With x first, +z reads as 0 and +x as 90; results stay within -180 to 180, so Yaw(270) reads
    // back as about -90.
    return std::atan2(f.x, f.z) * kRadToDeg;
  }
};

struct Color {
  // Alpha also starts at 0, so a default colour equals Clear(), not Black().
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color&, const Color&) = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline std::ostream& operator<<(std::ostream& os, const Vec2& v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Quat& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace slammed
