// Registration of the physics components with the type registry.
#pragma once

namespace slammed {

// Registers Rigidbody, Collider, BoxCollider and SphereCollider with their scene fields.
// Idempotent.
void RegisterPhysicsTypes();

}  // namespace slammed
