// Projector: projects a material onto what lies below it (the car's blob shadow); enabled flag
// shows or hides it.
#pragma once

#include <memory>

#include "platform/engine/component.h"
#include "platform/render/material.h"

namespace slammed {

void RegisterRenderTypes();

class Projector : public Component {
 public:
  // The projected material (scene field "material", inline); may be null.
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool v) { orthographic_ = v; }
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float v) { orthographicSize_ = v; }
  float NearClip() const { return nearClip_; }
  void SetNearClip(float v) { nearClip_ = v; }
  float FarClip() const { return farClip_; }
  void SetFarClip(float v) { farClip_ = v; }

 private:
  friend void RegisterRenderTypes();
  std::shared_ptr<Material> material_;
  float fieldOfView_ = 60;
  bool orthographic_ = false;
  float orthographicSize_ = 10;
  float nearClip_ = 0.1f;
  float farClip_ = 100;
};

}  // namespace slammed
