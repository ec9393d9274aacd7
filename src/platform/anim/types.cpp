// Registers the animation components, their scene fields and handlers.
#include "platform/anim/types.h"

#include "platform/anim/animator.h"
#include "platform/engine/registry.h"

namespace slammed {

// Enters Animator with its fields and handlers in the global registry under fixed string names;
// the static flag makes later calls return at once, so the entries are made only once.
void RegisterAnimTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry::Global()
      .Type<Animator>("Animator")
      .Field("controller", &Animator::controller_)
      .Field("speed", &Animator::speed_)
      .Handler("SetTrigger", &Animator::SetTrigger)
      .Handler("ResetTrigger", &Animator::ResetTrigger)
      .Handler("Play", &Animator::Play)
      .Handler("SetEnabled", &Component::SetEnabled);
}

}  // namespace slammed
