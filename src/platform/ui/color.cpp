// Hue, saturation and value maths, in float so that primaries and secondaries round trip exactly.
#include "platform/ui/color.h"

#include <algorithm>
#include <cmath>

namespace slammed {

namespace {
// Converts colours between RGB and HSV by splitting the hue circle into six sectors, clamping
// channels first and treating NaN as 0. Hue and saturation are left empty when undefined, and the
// overload with a previous colour fills those gaps.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

HsvResult RgbToHsv(Color c) {
  float r = Clamp01(c.r), g = Clamp01(c.g), b = Clamp01(c.b);
  float max = std::max({r, g, b});
  float min = std::min({r, g, b});
  float delta = max - min;
  HsvResult out;
  out.v = max;
  if (max <= 0) return out;  // black: neither hue nor saturation
  out.s = delta / max;
  if (delta <= 0) return out;  // grey: no hue
  float h;
  // The largest channel picks the base sector. Magenta (1, 0, 1) gives -1, wrapped to 5, so hue
  // 5/6.
  if (max == r) {
    h = (g - b) / delta;
    if (h < 0) h += 6;
  } else if (max == g) {
    h = (b - r) / delta + 2;
  } else {
    h = (r - g) / delta + 4;
  }
  h /= 6;
  // Rounding can bring a tiny negative hue up to 1, which is red again.
  if (h >= 1) h = 0;
  out.h = h;
  return out;
}

HsvColor RgbToHsv(Color c, HsvColor previous) {
  HsvResult r = RgbToHsv(c);
  return {r.h.value_or(previous.h), r.s.value_or(previous.s), r.v};
}

Color HsvToRgb(HsvColor hsv, float alpha) {
  float h = std::isnan(hsv.h) ? 0.0f : hsv.h - std::floor(hsv.h);
  float s = Clamp01(hsv.s), v = Clamp01(hsv.v);
  float h6 = h * 6;
  float sector = std::floor(h6);
  float f = h6 - sector;
  // Hue 0.5 gives sector 3 with f = 0, hence cyan. The modulo covers a fraction that rounded up to
  // 1.
  int i = static_cast<int>(sector) % 6;
  float p = v * (1 - s);
  float q = v * (1 - s * f);
  float t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

}  // namespace slammed
