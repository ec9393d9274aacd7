// The one scene-singleton accessor: the cached component, or, when none is cached or the cached
// one was destroyed, the first one found in the loaded scenes (then cached).
#pragma once

#include "platform/engine/world.h"

namespace slammed {

template <class T>
class SceneSingleton {
 public:
  static T* Instance() {
    if (!cached_) {
      World* w = World::Current();
      cached_ = w ? w->FindObjectOfType<T>() : nullptr;
    }
    return cached_.get();
  }
  // Caches `value` (a service that creates itself sets its own instance).
  static void CacheInstance(T* value) { cached_ = value; }

 private:
  static inline Ref<T> cached_;
};

}  // namespace slammed
