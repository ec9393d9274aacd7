// Registers the physics components and their scene fields.
#include "platform/physics/types.h"

#include "platform/engine/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace slammed {

// The flag makes repeat calls return early, so each type is registered once. Being a friend of
// Rigidbody lets this function name its private members.
void RegisterPhysicsTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& reg = Registry::Global();
  // Fields bind the stored members, while the handlers go through the setters, so a SetKinematic
  // call also clears pending forces.
  reg.Type<Rigidbody>("Rigidbody")
      .Field("velocity", &Rigidbody::velocity_)
      .Field("angularVelocity", &Rigidbody::angularVelocity_)
      .Field("mass", &Rigidbody::mass_)
      .Field("isKinematic", &Rigidbody::kinematic_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Handler("SetKinematic", &Rigidbody::SetKinematic)
      .Handler("SetUseGravity", &Rigidbody::SetUseGravity);
  reg.Type<Collider>("Collider")
      .Field("isTrigger", &Collider::isTrigger_)
      .Field("center", &Collider::center_)
      .Handler("SetEnabled", &Component::SetEnabled)
      .Handler("SetIsTrigger", &Collider::SetIsTrigger);
  // Only the box's own size is listed, since isTrigger and center are declared on the Collider
  // base.
  reg.Type<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_);
  reg.Type<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_);
}

}  // namespace slammed
