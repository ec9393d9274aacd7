// Hue, saturation and value maths for colours; every channel in 0..1.
#pragma once

#include <optional>

#include "platform/core/math.h"

namespace slammed {

struct HsvColor {
  float h = 0, s = 0, v = 0;  // hue 0..1 (1 is red again), saturation, value
  friend bool operator==(const HsvColor&, const HsvColor&) = default;
};

// RGB to HSV. Grey has no hue, and black neither hue nor saturation: those come back empty so a
// picker keeps the ones last set. Channels outside 0..1 are clamped first.
struct HsvResult {
  std::optional<float> h;
  std::optional<float> s;
  float v = 0;
};
HsvResult RgbToHsv(Color c);
// RGB to HSV, taking hue and saturation from `previous` where the colour has none.
HsvColor RgbToHsv(Color c, HsvColor previous);
// HSV to RGB with the given alpha. Hue is taken modulo 1; s and v are clamped to 0..1.
// Primaries and secondaries round trip exactly.
Color HsvToRgb(HsvColor hsv, float alpha = 1);

}  // namespace slammed
