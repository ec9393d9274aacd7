// Ref<T>: a weak handle to an engine object that turns false once its target is destroyed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "platform/core/errors.h"

namespace slammed {

namespace ref_detail {
// Every live engine object holds a slot of one dense table; the slot's generation moves on when
// the object dies, so every handle taken before reads as empty from then on. Checking a handle
// reads 8 bytes of this table, not a block allocated beside each object. Constant-initialised
// and never freed: objects may still die while statics are destroyed. Main thread only.
struct Lives {
  std::uint64_t* generation = nullptr;
  std::uint32_t* freeSlots = nullptr;
  std::uint32_t size = 0, capacity = 0, freeCount = 0;
};
inline Lives gLives;

inline std::uint32_t TakeSlot() {
  Lives& l = gLives;
  if (l.freeCount > 0) return l.freeSlots[--l.freeCount];
  if (l.size == l.capacity) {
    if (l.capacity > std::numeric_limits<std::uint32_t>::max() / 2) throw std::bad_alloc();
    const std::uint32_t grown = l.capacity ? 2 * l.capacity : 1024;
    auto* generation = static_cast<std::uint64_t*>(std::realloc(l.generation, grown * sizeof(std::uint64_t)));
    if (!generation) throw std::bad_alloc();
    l.generation = generation;
    auto* freeSlots = static_cast<std::uint32_t*>(std::realloc(l.freeSlots, grown * sizeof(std::uint32_t)));
    if (!freeSlots) throw std::bad_alloc();
    l.freeSlots = freeSlots;
    l.capacity = grown;
  }
  l.generation[l.size] = 1;
  return l.size++;
}
inline void ReleaseSlot(std::uint32_t slot) { gLives.freeSlots[gLives.freeCount++] = slot; }
}  // namespace ref_detail

// Every scene object and component carries a life slot; destroying it moves the slot on, so
// every Ref to it reads as empty from then on.
class Object {
 public:
  Object() : slot_(ref_detail::TakeSlot()) { generation_ = ref_detail::gLives.generation[slot_]; }
  virtual ~Object() {
    Kill();
    ref_detail::ReleaseSlot(slot_);
  }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool Alive() const { return alive_; }

 protected:
  friend class World;
  void Kill() {
    if (!alive_) return;
    alive_ = false;
    ++ref_detail::gLives.generation[slot_];
  }

 private:
  template <class T>
  friend class Ref;
  // Declared widest first, so a derived class's first small fields fill the space after alive_.
  std::uint64_t generation_;
  std::uint32_t slot_;
  bool alive_ = true;
};

// Thrown when code reaches through a Ref whose target is gone or was never set.
class NullReferenceError : public GameError {
 public:
  using GameError::GameError;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) {
      const Object* o = static_cast<const Object*>(target);
      slot_ = o->slot_;
      generation_ = o->generation_;
    }
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return ptr_ && ref_detail::gLives.generation[slot_] == generation_ ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }

  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }

  template <class U>
  Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(get())); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T& Deref() const {
    T* p = get();
    if (!p) throw NullReferenceError(ptr_ ? "reference to a destroyed object" : "reference not set");
    return *p;
  }

  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace slammed
