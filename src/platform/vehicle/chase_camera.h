// ChaseCamera: the follow camera that trails the player's vehicle (or a target the game sets).
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

struct ChaseCameraDef {
  float distance = 6;       // m behind the target
  float height = 2;         // m above the target
  float lookHeight = 1;     // m above the target's origin the camera looks at
  float followRate = 8;     // 1/s: how fast the camera closes the gap to where it should be
  bool snapOnNewTarget = true;  // jump to the follow position when the target changes
};

class ChaseCamera : public Component {
 public:
  explicit ChaseCamera(ChaseCameraDef def = {});

  const ChaseCameraDef& Def() const { return def_; }
  void SetDistance(float d) { def_.distance = d; }
  void SetHeight(float h) { def_.height = h; }

  // The object followed; when none is set (or it was destroyed) the camera follows the vehicle
  // registry's player vehicle, if any.
  void SetTarget(const Ref<GameObject>& target);
  GameObject* Target() const { return target_.get(); }
  // What the camera follows this frame (the explicit target, else the player vehicle's object).
  GameObject* FollowedObject() const;

  // Where the camera wants to be for `target` (behind it along its heading, raised by height).
  Vec3 DesiredPosition(const GameObject& target) const;

  // One follow step of dt seconds; Update calls it with the frame's duration.
  void Follow(float dt);

  void Update() override;

 private:
  friend void RegisterVehicleTypes();

  ChaseCameraDef def_;
  Ref<GameObject> target_;
  Ref<GameObject> lastFollowed_;
};

}  // namespace slammed
