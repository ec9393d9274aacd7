// Event: what a widget or animation fires. Persistent bindings (from scene data: target object,
// component type, handler, argument) run first, then listeners added in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/registry.h"

namespace slammed {

struct Binding {
  Ref<GameObject> target;
  std::string type;     // registered component type name
  std::string handler;  // registered handler name
  // A fixed argument. When empty, a handler that takes a component gets the firing widget itself
  // and any other handler gets the event's own value (a slider's value, a toggle's state).
  HandlerArg arg;
};

// Runs one binding inside the world's error boundary.
void InvokeBinding(const Binding& b, Component* sender, const HandlerArg& value);

template <class... A>
class Event {
 public:
  static_assert(sizeof...(A) <= 1, "events carry at most one value");

  void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
  const std::vector<Binding>& Bindings() const { return bindings_; }
  void AddListener(std::function<void(A...)> fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool Empty() const { return bindings_.empty() && listeners_.empty(); }

  void Invoke(Component* sender, A... args) {
    HandlerArg value;
    if constexpr (sizeof...(A) == 1) value = ToArg(args...);
    // Copies: a handler may add listeners or destroy the sender.
    auto bindings = bindings_;
    for (auto& b : bindings) InvokeBinding(b, sender, value);
    auto listeners = listeners_;
    for (auto& l : listeners) l(args...);
  }

 private:
  template <class V>
  static HandlerArg ToArg(const V& v) {
    if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float> || std::is_same_v<V, bool> ||
                  std::is_same_v<V, std::string>)
      return v;
    else
      return std::monostate{};
  }

  std::vector<Binding> bindings_;
  std::vector<std::function<void(A...)>> listeners_;
};

}  // namespace slammed
