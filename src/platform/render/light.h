// Light: a light source's state (kind, colour, intensity, range); the component's enabled flag
// switches it on and off.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/registry.h"

namespace slammed {

void RegisterRenderTypes();

enum class LightType { Point, Spot, Directional };

// Written in content as "point", "spot" or "directional".
template <>
struct FieldTraits<LightType> {
  static void Read(LightType& out, const Json& j, const RefResolver&);
  static Json Write(const LightType& t);
};

class Light : public Component {
 public:
  LightType Type() const { return type_; }
  void SetType(LightType t) { type_ = t; }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Negative intensities and ranges are taken as 0.
  float Intensity() const { return intensity_; }
  void SetIntensity(float v);
  float Range() const { return range_; }
  void SetRange(float v);
  // Cone angle in degrees of a spot light.
  float SpotAngle() const { return spotAngle_; }
  void SetSpotAngle(float degrees) { spotAngle_ = degrees; }

 private:
  friend void RegisterRenderTypes();
  LightType type_ = LightType::Point;
  Color color_ = Color::White();
  float intensity_ = 1;
  float range_ = 10;
  float spotAngle_ = 30;
};

}  // namespace slammed
