// The Android object bridge: classes, objects, fields and method calls by name, answered by a
// small model of the running activity and its package manager.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/core/errors.h"

namespace slammed {

// An unknown class, field or method, a call with the wrong arguments, a result of another kind
// than asked for, or a call on a null object. Never a crash.
class AndroidBridgeError : public GameError {
 public:
  using GameError::GameError;
};

namespace android_detail {
struct Node;
}

class AndroidObject;

// A value crossing the bridge: nothing (a void result or a null), a whole number, a flag, a
// number, a text or an object.
using AndroidValue = std::variant<std::monostate, int, bool, float, std::string, AndroidObject>;

class AndroidObject {
 public:
  AndroidObject() = default;  // null
  explicit AndroidObject(std::shared_ptr<const android_detail::Node> node) : node_(std::move(node)) {}

  bool IsNull() const { return node_ == nullptr; }
  // "null" for a null object.
  const std::string& ClassName() const;

  // Calls `method` with `args` (int, bool, float, text or AndroidObject); R is the result kind
  // asked for (void, int, bool, float, std::string, AndroidObject).
  template <class R = void, class... Args>
  R Call(std::string_view method, const Args&... args) const;
  template <class R>
  R Get(std::string_view field) const;

  AndroidValue CallValue(std::string_view method, const std::vector<AndroidValue>& args) const;
  AndroidValue GetValue(std::string_view field) const;

  friend bool operator==(const AndroidObject& a, const AndroidObject& b) { return a.node_ == b.node_; }

 private:
  std::shared_ptr<const android_detail::Node> node_;
};

// A class: its static fields and static methods.
class AndroidClass {
 public:
  explicit AndroidClass(AndroidObject statics) : statics_(std::move(statics)) {}
  const std::string& Name() const { return statics_.ClassName(); }
  template <class R = void, class... Args>
  R CallStatic(std::string_view method, const Args&... args) const {
    return statics_.Call<R>(method, args...);
  }
  template <class R>
  R GetStatic(std::string_view field) const {
    return statics_.Get<R>(field);
  }

 private:
  AndroidObject statics_;
};

struct AndroidSettings {
  // The engine's player-activity class, whose static "currentActivity" is the running activity.
  std::string playerActivityClass = "PlayerActivity";
  // Package identifiers getInstalledPackages answers, in this order.
  std::vector<std::string> installedPackages;
};

// The model behind the bridge: PlayerActivity.currentActivity -> Activity.getPackageManager() ->
// PackageManager.getInstalledPackages(int flags) -> List with size() and get(int) -> PackageInfo
// with the text field packageName. Every call is recorded, in order.
class AndroidRuntime {
 public:
  explicit AndroidRuntime(AndroidSettings settings = {});

  // Throws AndroidBridgeError for a class the model does not have.
  AndroidClass FindClass(std::string_view name) const;
  AndroidClass PlayerActivityClass() const { return FindClass(state_->settings.playerActivityClass); }

  // Changes take effect at the next getInstalledPackages.
  AndroidSettings& Settings() { return state_->settings; }
  const AndroidSettings& Settings() const { return state_->settings; }

  // "PlayerActivity.currentActivity", "PackageManager.getInstalledPackages(0)", "List.get(2)", ...
  const std::vector<std::string>& Calls() const { return state_->calls; }
  void ClearCalls() { state_->calls.clear(); }

  struct State {
    AndroidSettings settings;
    std::vector<std::string> calls;
  };

 private:
  std::shared_ptr<State> state_;  // shared with the objects handed out, which may outlive this
  AndroidObject activity_;
};

// ---- conversions ----

namespace android_detail {

std::string KindName(const AndroidValue& v);

template <class T>
AndroidValue ToValue(const T& v) {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, AndroidObject>)
    return v;
  else if constexpr (std::is_convertible_v<T, std::string_view>)
    return std::string(std::string_view(v));
  else
    static_assert(sizeof(T) == 0, "bridge arguments are int, bool, float, text or AndroidObject");
}

template <class R>
R FromValue(AndroidValue v, std::string_view what) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    if (auto* r = std::get_if<R>(&v)) return std::move(*r);
    if constexpr (std::is_same_v<R, AndroidObject>)
      if (std::holds_alternative<std::monostate>(v)) return AndroidObject{};  // a null object
    const char* wanted = std::is_same_v<R, int>           ? "a whole number"
                         : std::is_same_v<R, bool>        ? "a flag"
                         : std::is_same_v<R, float>       ? "a number"
                         : std::is_same_v<R, std::string> ? "a text"
                                                          : "an object";
    throw AndroidBridgeError(std::string(what) + " gives " + KindName(v) + ", not " + wanted);
  }
}

}  // namespace android_detail

template <class R, class... Args>
R AndroidObject::Call(std::string_view method, const Args&... args) const {
  AndroidValue v = CallValue(method, {android_detail::ToValue(args)...});
  return android_detail::FromValue<R>(std::move(v), ClassName() + "." + std::string(method));
}

template <class R>
R AndroidObject::Get(std::string_view field) const {
  return android_detail::FromValue<R>(GetValue(field), ClassName() + "." + std::string(field));
}

}  // namespace slammed
