// PostProcessVolume: screen effects applied to the cameras inside it; its profile may hold a
// motion-blur effect.
#pragma once

#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/registry.h"

namespace slammed {

void RegisterRenderTypes();

// Motion-blur settings within a profile; `enabled` switches the effect on and off.
struct MotionBlur {
  bool enabled = true;
  float shutterAngle = 270;  // degrees
  int sampleCount = 10;
};

struct PostProcessProfile {
  std::optional<MotionBlur> motionBlur;  // absent: the profile has no motion-blur effect
};

// Written in content as null (absent) or {"enabled": b, "shutterAngle": f, "sampleCount": n}, each
// key optional.
template <>
struct FieldTraits<std::optional<MotionBlur>> {
  static void Read(std::optional<MotionBlur>& out, const Json& j, const RefResolver& r);
  static Json Write(const std::optional<MotionBlur>& m);
};

class PostProcessVolume : public Component {
 public:
  PostProcessProfile& Profile() { return profile_; }
  const PostProcessProfile& Profile() const { return profile_; }
  // The profile's motion-blur effect, or nullptr when the profile has none.
  MotionBlur* TryGetMotionBlur() { return profile_.motionBlur ? &*profile_.motionBlur : nullptr; }
  // Adds the effect (or returns the one present).
  MotionBlur& AddMotionBlur();
  void RemoveMotionBlur() { profile_.motionBlur.reset(); }

  // A global volume applies everywhere; otherwise only within its bounds (a back-end concern).
  bool IsGlobal() const { return isGlobal_; }
  void SetIsGlobal(bool v) { isGlobal_ = v; }
  // Blend weight in [0, 1].
  float Weight() const { return weight_; }
  void SetWeight(float w);
  float Priority() const { return priority_; }
  void SetPriority(float p) { priority_ = p; }

 private:
  friend void RegisterRenderTypes();
  PostProcessProfile profile_;
  bool isGlobal_ = true;
  float weight_ = 1;
  float priority_ = 0;
};

}  // namespace slammed
