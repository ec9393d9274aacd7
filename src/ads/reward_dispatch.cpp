// Reward dispatch through the type registry.
#include "ads/reward_dispatch.h"

#include <variant>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace slammed {

bool DispatchReward(World& world, std::string_view kind) {
  for (const RewardReceiver& r : kRewardReceivers) {
    if (r.kind != kind) continue;
    Registry& registry = Registry::Global();
    // A build without the receiver's folder has nothing to unlock.
    const TypeInfo* type = registry.Find(r.type);
    if (!type) return false;
    Component* target = nullptr;
    world.ForEachActiveComponent([&](Component& c) {
      if (registry.FindFor(c) == type) target = &c;
      return target == nullptr;
    });
    if (!target) return false;
    registry.Call(*target, r.handler, std::monostate{});
    return true;
  }
  return false;
}

}  // namespace slammed
