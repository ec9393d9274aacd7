// Registration of the animation components with the type registry.
#pragma once

namespace slammed {

// Registers Animator (field "controller" inline, "speed"; handlers "SetTrigger", "ResetTrigger",
// "Play"). Idempotent.
void RegisterAnimTypes();

}  // namespace slammed
