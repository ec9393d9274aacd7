// Ref<T>: a weak handle to an engine object that turns false once its target is destroyed.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/errors.h"

namespace slammed {

// Every scene object and component carries a life token; destroying it drops the token, so
// every Ref to it reads as empty from then on.
class Object {
 public:
  Object() : token_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::weak_ptr<const void> Token() const { return token_; }
  bool Alive() const { return token_ != nullptr; }

 protected:
  friend class World;
  void Kill() { token_.reset(); }

 private:
  std::shared_ptr<char> token_;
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
    if (target) token_ = static_cast<const Object*>(target)->Token();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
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
  std::weak_ptr<const void> token_;
};

}  // namespace slammed
