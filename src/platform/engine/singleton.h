// The one scene-singleton accessor: the cached component, or, when none is cached or the cached
// one was destroyed or belongs to another world, the first one found in the current world's
// loaded scenes (then cached).
#pragma once

#include <cstdint>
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
    if (!cached_ && w) {
      // A search that found none stays true until the world gains a component or shows an
      // object: a map without a workshop is not searched for one every frame.
      if (missWorld_ == w->Serial() && missGeneration_ == w->SearchGeneration()) return nullptr;
      cached_ = w->FindObjectOfType<T>();
      if (!cached_) {
        missWorld_ = w->Serial();
        missGeneration_ = w->SearchGeneration();
      }
    }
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
  static inline std::uint64_t missWorld_ = 0;  // the world and generation of the last search that found none
  static inline std::uint64_t missGeneration_ = 0;
};

}  // namespace slammed
