// Camera: a view into the scene (field of view, clip planes, draw order); enabled flag.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

void RegisterRenderTypes();

class Camera : public Component {
 public:
  // The first enabled camera on an active object tagged "MainCamera" in the loaded scenes of the
  // current world, or nullptr.
  static Camera* Main();

  // Vertical field of view in degrees, kept within [1, 179].
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  // Cameras draw in ascending depth; a higher one draws over a lower one.
  float Depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  float NearClip() const { return nearClip_; }
  void SetNearClip(float v) { nearClip_ = v; }
  float FarClip() const { return farClip_; }
  void SetFarClip(float v) { farClip_ = v; }
  Color BackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { backgroundColor_ = c; }

 private:
  friend void RegisterRenderTypes();
  float fieldOfView_ = 60;
  float depth_ = 0;
  float nearClip_ = 0.3f;
  float farClip_ = 1000;
  Color backgroundColor_ = {0.19f, 0.3f, 0.47f, 1};
};

}  // namespace slammed
