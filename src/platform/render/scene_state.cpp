// Light, camera and post-processing state: value rules and content forms.
#include <algorithm>
#include <cmath>

#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/post_process.h"

namespace slammed {

namespace {
// Applies the value rules for lights, cameras and post-processing volumes and converts light types
// and motion blur to and from JSON. Numeric setters ignore NaN and pull other values into range,
// while the JSON readers throw FieldError on input they do not recognise. The main camera is
// looked up in the current world on each call rather than cached.
float NonNegative(float v, float previous) {
  if (std::isnan(v)) return previous;
  return v < 0 ? 0 : v;
}
}  // namespace

// Matching is exact and case-sensitive. On failure `out` keeps its old value.
void FieldTraits<LightType>::Read(LightType& out, const Json& j, const RefResolver&) {
  if (j == "point") out = LightType::Point;
  else if (j == "spot") out = LightType::Spot;
  else if (j == "directional") out = LightType::Directional;
  else throw FieldError("expected \"point\", \"spot\" or \"directional\"");
}

Json FieldTraits<LightType>::Write(const LightType& t) {
  switch (t) {
    case LightType::Spot: return "spot";
    case LightType::Directional: return "directional";
    case LightType::Point: break;
  }
  return "point";
}

void Light::SetIntensity(float v) { intensity_ = NonNegative(v, intensity_); }
void Light::SetRange(float v) { range_ = NonNegative(v, range_); }

// Returns null when there is no current world or no enabled camera tagged "MainCamera". The
// callback returns false once one is found, which ends the search at the first match.
Camera* Camera::Main() {
  World* w = World::Current();
  if (!w) return nullptr;
  Camera* found = nullptr;
  w->ForEachActiveComponent([&](Component& c) {
    if (auto* cam = dynamic_cast<Camera*>(&c))
      if (cam->Enabled() && cam->gameObject().Tag() == "MainCamera") found = cam;
    return found == nullptr;
  });
  return found;
}

void Camera::SetFieldOfView(float degrees) {
  // std::clamp would pass NaN through, so it is rejected first. Otherwise 0 becomes 1 and 200
  // becomes 179.
  if (std::isnan(degrees)) return;
  fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

void FieldTraits<std::optional<MotionBlur>>::Read(std::optional<MotionBlur>& out, const Json& j,
                                                  const RefResolver& r) {
  if (j.is_null()) {
    out.reset();
    return;
  }
  if (!j.is_object()) throw FieldError("expected a motion-blur object or null");
  // Parsing starts from the struct defaults, so {"sampleCount": 4} gives enabled, 270 degrees and
  // 4 samples. `out` is assigned only after every key has parsed, so an error leaves it unchanged.
  MotionBlur m;
  for (auto& [key, v] : j.items()) {
    try {
      if (key == "enabled") FieldTraits<bool>::Read(m.enabled, v, r);
      else if (key == "shutterAngle") FieldTraits<float>::Read(m.shutterAngle, v, r);
      else if (key == "sampleCount") FieldTraits<int>::Read(m.sampleCount, v, r);
      else throw FieldError("unknown key");
    } catch (const FieldError& e) {
      throw FieldError("motionBlur." + key + ": " + e.what());
    }
  }
  out = m;
}

Json FieldTraits<std::optional<MotionBlur>>::Write(const std::optional<MotionBlur>& m) {
  if (!m) return nullptr;
  return Json{{"enabled", m->enabled}, {"shutterAngle", m->shutterAngle}, {"sampleCount", m->sampleCount}};
}

MotionBlur& PostProcessVolume::AddMotionBlur() {
  // Existing settings are kept; only an absent effect gets the defaults.
  if (!profile_.motionBlur) profile_.motionBlur.emplace();
  return *profile_.motionBlur;
}

void PostProcessVolume::SetWeight(float w) {
  if (std::isnan(w)) return;
  weight_ = std::clamp(w, 0.0f, 1.0f);
}

}  // namespace slammed
