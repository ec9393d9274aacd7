// The one scene-singleton accessor: the cached component, or, when none is cached or the cached
// one was destroyed or belongs to another world, the first one found in the current world's
// loaded scenes (then cached).
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/errors.h"
#include "platform/engine/world.h"

namespace slammed {

template <class T>
class SceneSingleton {
 public:
  static T* Instance() {
    World* w = World::Current();
    // One of another world (an older one still alive) is not this world's.
    if (cached_ && &cached_->world() != w) cached_ = nullptr;
    if (!cached_) cached_ = w ? w->FindObjectOfType<T>() : nullptr;
    return cached_.get();
  }
  // The instance, else MissingPartError "<who>: the loaded scenes have no <T>".
  static T& Require(std::string_view who) {
    if (T* found = Instance()) return *found;
    throw MissingPartError(std::string(who) + ": the loaded scenes have no " + ReadableTypeName(typeid(T)));
  }
  // Caches `value` (a service that creates itself sets its own instance).
  static void CacheInstance(T* value) { cached_ = value; }

 private:
  static inline Ref<T> cached_;
};

}  // namespace slammed
