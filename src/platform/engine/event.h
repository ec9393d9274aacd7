// Event: what a widget or animation fires. Persistent bindings (from scene data: target object,
// component type, handler, argument) run first, then listeners added in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/registry.h"

namespace slammed {

struct Binding {
  Ref<GameObject> target = {};
  std::string type = {};     // registered component type name
  std::string handler = {};  // registered handler name
  // A fixed argument. When empty, a handler that takes a component gets the firing widget itself
  // and any other handler gets the event's own value (a slider's value, a toggle's state).
  HandlerArg arg = {};
};

// Runs one binding inside the world's error boundary.
void InvokeBinding(const Binding& b, Component* sender, const HandlerArg& value);
// Runs a code listener inside the world's error boundary (directly when there is no world).
void InvokeListener(const std::function<void()>& fn);

template <class... A>
class Event {
 public:
  static_assert(sizeof...(A) <= 1, "events carry at most one value");

  void AddBinding(Binding b) { bindings_.push_back(std::move(b)); }
  // Replaces the persistent bindings (content sets them); listeners added in code stay.
  void SetBindings(std::vector<Binding> b) { bindings_ = std::move(b); }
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
    for (auto& l : listeners) InvokeListener([&] { l(args...); });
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

// ---- bindings written in content ----

// Reads one binding {"target": object path, "type": component type, "handler": name, "arg": value}.
// Checks at load what would otherwise fail only when the widget fires: the type and handler are
// registered, the target carries that type, and the handler gets an argument of its kind, either
// "arg" or the value the event carries (`eventValue`, None for an event without one).
Binding ReadBinding(const Json& j, const RefResolver& resolver, ArgKind eventValue);
Json WriteBinding(const Binding& b);

template <class V>
constexpr ArgKind EventValueKind() {
  if constexpr (std::is_same_v<V, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<V, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<V, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<V, std::string>) return ArgKind::Text;
  else return ArgKind::None;  // not handed to bindings
}

// An event field is written as a list of bindings; reading replaces the persistent bindings.
template <class... A>
struct FieldTraits<Event<A...>> {
  static void Read(Event<A...>& out, const Json& j, const RefResolver& resolver) {
    if (!j.is_array()) throw FieldError("expected a list of bindings");
    constexpr ArgKind value = [] {
      if constexpr (sizeof...(A) == 0) return ArgKind::None;
      else return EventValueKind<std::remove_cvref_t<A>...>();
    }();
    std::vector<Binding> list;
    list.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        list.push_back(ReadBinding(j[i], resolver, value));
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    out.SetBindings(std::move(list));
  }
  static Json Write(const Event<A...>& e) {
    Json a = Json::array();
    for (auto& b : e.Bindings()) a.push_back(WriteBinding(b));
    return a;
  }
};

}  // namespace slammed
