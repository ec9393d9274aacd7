// The type registry: each component type registers, once, its scene-settable fields and its
// handlers by name. Content files, scene bindings, delayed calls and the console all go through it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/game_object.h"

namespace slammed {

using Json = nlohmann::json;

// The argument a binding hands to a handler: nothing, a value, or a component (a widget passes
// itself, as a slider does to the handler that reads its value).
using HandlerArg = std::variant<std::monostate, int, float, bool, std::string, Component*>;

std::string DescribeArg(const HandlerArg& arg);

// Turns object paths written in content into objects of the scene or template being built.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // nullptr when nothing answers the path.
  virtual GameObject* ResolveObject(std::string_view path) const = 0;
  virtual std::string Where() const { return {}; }
  // Where a value read from `json` (a node of content that outlives every copy built from it) is
  // kept for the next copies, so they share one; nullptr when each read makes its own. Only a
  // value that depends on nothing but its JSON may be kept.
  virtual std::shared_ptr<void>* Kept(const Json& /*json*/) const { return nullptr; }
};

// The value an earlier copy read from `json` when `r` kept one; else `read()`, kept for the next
// copies when `keep` allows it.
template <class T, class Read, class Keep>
std::shared_ptr<T> ReadKept(const Json& json, const RefResolver& r, Read read, Keep keep) {
  std::shared_ptr<void>* kept = r.Kept(json);
  if (kept && *kept) return std::static_pointer_cast<T>(*kept);
  std::shared_ptr<T> out = read();
  if (kept && out && keep(*out)) *kept = std::const_pointer_cast<std::remove_const_t<T>>(out);
  return out;
}

// A resolver that answers paths relative to a root object ("" or "." is the root itself),
// falling back to the scene's roots.
class ObjectPathResolver : public RefResolver {
 public:
  explicit ObjectPathResolver(GameObject& root) : root_(&root) {}
  GameObject* ResolveObject(std::string_view path) const override;

 private:
  GameObject* root_;
};

class FieldError : public ContentError {
 public:
  using ContentError::ContentError;
};

// ---- conversions between field values and JSON ----
template <class T, class = void>
struct FieldTraits;

// A JSON number as a float; one past the float range is an error, not a silent infinity.
inline float ReadFloatValue(const Json& j, const char* expected) {
  if (!j.is_number()) throw FieldError(expected);
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    throw FieldError("number out of range");
  return static_cast<float>(d);
}

template <>
struct FieldTraits<int> {
  static void Read(int& out, const Json& j, const RefResolver&) {
    if (!j.is_number_integer()) throw FieldError("expected a whole number");
    bool fits = j.is_number_unsigned()
                    ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                    : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          j.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) throw FieldError("whole number out of range");
    out = static_cast<int>(j.get<std::int64_t>());
  }
  static Json Write(const int& v) { return v; }
};
template <>
struct FieldTraits<float> {
  static void Read(float& out, const Json& j, const RefResolver&) { out = ReadFloatValue(j, "expected a number"); }
  static Json Write(const float& v) { return v; }
};
template <>
struct FieldTraits<double> {
  static void Read(double& out, const Json& j, const RefResolver&) {
    if (!j.is_number()) throw FieldError("expected a number");
    out = j.get<double>();
  }
  static Json Write(const double& v) { return v; }
};
template <>
struct FieldTraits<bool> {
  static void Read(bool& out, const Json& j, const RefResolver&) {
    if (!j.is_boolean()) throw FieldError("expected true or false");
    out = j.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
};
template <>
struct FieldTraits<std::string> {
  static void Read(std::string& out, const Json& j, const RefResolver&) {
    if (!j.is_string()) throw FieldError("expected a text");
    out = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};
template <>
struct FieldTraits<Color> {
  static void Read(Color& out, const Json& j, const RefResolver&) {
    if (!j.is_array() || (j.size() != 4 && j.size() != 3)) throw FieldError("expected a colour [r, g, b, a]");
    // Colours are stored and painted as channels in 0..1; anything else is a content mistake.
    auto channel = [&](std::size_t i) {
      const Json& c = j[i];
      double d = c.is_number() ? c.get<double>() : -1;
      if (!(d >= 0 && d <= 1)) throw FieldError("[" + std::to_string(i) + "]: expected a colour channel from 0 to 1");
      return static_cast<float>(d);
    };
    out = {channel(0), channel(1), channel(2), j.size() == 4 ? channel(3) : 1.0f};
  }
  static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};
template <>
struct FieldTraits<Vec2> {
  static void Read(Vec2& out, const Json& j, const RefResolver&) {
    if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y]");
    out = {ReadFloatValue(j[0], "expected [x, y]"), ReadFloatValue(j[1], "expected [x, y]")};
  }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> {
  static void Read(Vec3& out, const Json& j, const RefResolver&) {
    const char* expected = "expected [x, y, z]";
    if (!j.is_array() || j.size() != 3) throw FieldError(expected);
    out = {ReadFloatValue(j[0], expected), ReadFloatValue(j[1], expected), ReadFloatValue(j[2], expected)};
  }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

// A reference field is written as the path of an object; a component reference takes the first
// component of its type on that object. null clears it.
template <class T>
struct FieldTraits<Ref<T>> {
  static void Read(Ref<T>& out, const Json& j, const RefResolver& resolver) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) throw FieldError("expected an object path");
    GameObject* obj = resolver.ResolveObject(j.get<std::string>());
    if (!obj) throw FieldError("no object at \"" + j.get<std::string>() + "\"");
    if constexpr (std::is_same_v<T, GameObject>) {
      out = obj;
    } else {
      T* c = obj->GetComponent<T>();
      if (!c) throw FieldError("object \"" + j.get<std::string>() + "\" has no component of the expected type");
      out = c;
    }
  }
  static Json Write(const Ref<T>& r) {
    if (!r) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) return r->Path();
    else return r->gameObject().Path();
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Read(std::vector<T>& out, const Json& j, const RefResolver& resolver) {
    if (!j.is_array()) throw FieldError("expected a list");
    std::vector<T> v(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<T>::Read(v[i], j[i], resolver);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    out = std::move(v);
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldTraits<T>::Write(e));
    return a;
  }
};

template <class T, std::size_t N>
struct FieldTraits<std::array<T, N>> {
  static void Read(std::array<T, N>& out, const Json& j, const RefResolver& resolver) {
    if (!j.is_array() || j.size() != N) throw FieldError("expected a list of " + std::to_string(N));
    for (std::size_t i = 0; i < N; ++i) FieldTraits<T>::Read(out[i], j[i], resolver);
  }
  static Json Write(const std::array<T, N>& v) {
    Json a = Json::array();
    for (auto& e : v) a.push_back(FieldTraits<T>::Write(e));
    return a;
  }
};

// ---- argument conversion for handlers ----
template <class P>
struct ArgTraits {
  using Bare = std::remove_cvref_t<P>;
  static decltype(auto) From(const HandlerArg& a, std::string_view handler) {
    if constexpr (std::is_same_v<Bare, int>) {
      if (auto* v = std::get_if<int>(&a)) return *v;
      throw GameError(std::string(handler) + " takes a whole number, got " + DescribeArg(a));
    } else if constexpr (std::is_same_v<Bare, float>) {
      if (auto* v = std::get_if<float>(&a)) return static_cast<float>(*v);
      if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
      throw GameError(std::string(handler) + " takes a number, got " + DescribeArg(a));
    } else if constexpr (std::is_same_v<Bare, bool>) {
      if (auto* v = std::get_if<bool>(&a)) return *v;
      throw GameError(std::string(handler) + " takes true or false, got " + DescribeArg(a));
    } else if constexpr (std::is_same_v<Bare, std::string>) {
      if (auto* v = std::get_if<std::string>(&a)) return std::string(*v);
      throw GameError(std::string(handler) + " takes a text, got " + DescribeArg(a));
    } else {
      static_assert(std::is_base_of_v<Component, Bare> && std::is_lvalue_reference_v<P>,
                    "handler parameters are int, float, bool, std::string or a component reference");
      if (auto* c = std::get_if<Component*>(&a))
        if (auto* t = dynamic_cast<Bare*>(*c)) return static_cast<Bare&>(*t);
      throw GameError(std::string(handler) + " takes a component of another type, got " + DescribeArg(a));
    }
  }
};

enum class ArgKind { None, Int, Float, Bool, Text, Component };

template <class P>
constexpr ArgKind ArgKindOf() {
  using Bare = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<Bare, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<Bare, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<Bare, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<Bare, std::string>) return ArgKind::Text;
  else return ArgKind::Component;
}

struct HandlerInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const HandlerArg&)> call;
};

struct FieldInfo {
  std::string name;  // dotted for nested records: "rodas.tamanhoPneu"
  // Empty for a field that is shown (Dump) but never set from content.
  std::function<void(Component&, const Json&, const RefResolver&)> set;
  std::function<Json(const Component&)> get;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<Component&(GameObject&)> add;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  const TypeInfo* base = nullptr;  // fields and handlers of a registered base type are inherited
  // Moves on whenever a registration adds a field or sets a base, which is when what FindField
  // returns may change: a field looked up under an equal number is still the one it would find.
  static inline std::uint64_t fieldsGeneration = 0;

  const HandlerInfo* FindHandler(std::string_view n) const;
  const FieldInfo* FindField(std::string_view n) const;
};

template <class T>
class TypeBuilder;

class Registry {
 public:
  static Registry& Global();

  // Registers T under `name` (or returns the existing entry). Call once per type at start-up.
  template <class T>
  TypeBuilder<T> Type(std::string name);
  // Declares that T's registered base B contributes its fields and handlers.
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  const TypeInfo* FindFor(const Component& c) const { return Find(std::type_index(typeid(c))); }

  // Runs handler `name` of `target` with `arg`; throws GameError when there is no such handler.
  void Call(Component& target, std::string_view handler, const HandlerArg& arg) const;
  // A field by its dotted name; a JSON object given for a record prefix sets its fields one by one
  // ({"rodas": {"tamanhoPneu": 1}} as "rodas.tamanhoPneu"), so Dump's output reads back.
  // Throws FieldError for an unknown field or a value of the wrong kind.
  void SetField(Component& target, std::string_view field, const Json& value, const RefResolver& resolver) const;
  // Every registered field of `c`, nested by the dots of the field names.
  Json Dump(const Component& c) const;

  std::vector<const TypeInfo*> Types() const;

 private:
  TypeInfo& Entry(std::string name, std::type_index type);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_->base = Registry::Global().Find(std::type_index(typeid(B)));
    ++TypeInfo::fieldsGeneration;
    return *this;
  }

  // A field reached through a chain of member pointers: Field("rodas.tamanhoPneu", &Carro::rodas, &Rodas::tamanhoPneu).
  template <class... Ptrs>
  TypeBuilder& Field(std::string name, Ptrs... ptrs) {
    using V = std::remove_cvref_t<decltype(Resolve(std::declval<T&>(), ptrs...))>;
    FieldInfo f;
    f.name = std::move(name);
    f.set = [ptrs...](Component& c, const Json& j, const RefResolver& r) {
      FieldTraits<V>::Read(Resolve(static_cast<T&>(c), ptrs...), j, r);
    };
    f.get = [ptrs...](const Component& c) {
      return FieldTraits<V>::Write(Resolve(const_cast<T&>(static_cast<const T&>(c)), ptrs...));
    };
    AddField(std::move(f));
    return *this;
  }
  // A field Dump shows that content may not set (run-time state).
  template <class... Ptrs>
  TypeBuilder& ReadOnlyField(std::string name, Ptrs... ptrs) {
    Field(name, ptrs...);
    for (auto& e : info_->fields)
      if (e.name == name) e.set = nullptr;
    return *this;
  }

  template <class C>
  TypeBuilder& Handler(std::string name, void (C::*fn)()) {
    static_assert(std::is_base_of_v<C, T>);
    AddHandler({std::move(name), ArgKind::None, [fn](Component& c, const HandlerArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class P>
  TypeBuilder& Handler(std::string name, void (C::*fn)(P)) {
    static_assert(std::is_base_of_v<C, T>);
    std::string n = name;
    AddHandler({std::move(name), ArgKindOf<P>(), [fn, n](Component& c, const HandlerArg& a) {
                  (static_cast<T&>(c).*fn)(ArgTraits<P>::From(a, n));
                }});
    return *this;
  }

 private:
  template <class O, class First, class... Rest>
  static auto& Resolve(O& obj, First first, Rest... rest) {
    if constexpr (sizeof...(Rest) == 0) return obj.*first;
    else return Resolve(obj.*first, rest...);
  }

  // A field or handler registered again under its name replaces the earlier one, so a
  // registration function may run twice and several folders may add to one type.
  void AddField(FieldInfo f) {
    ++TypeInfo::fieldsGeneration;
    for (auto& e : info_->fields)
      if (e.name == f.name) {
        e = std::move(f);
        return;
      }
    info_->fields.push_back(std::move(f));
  }
  void AddHandler(HandlerInfo h) {
    for (auto& e : info_->handlers)
      if (e.name == h.name) {
        e = std::move(h);
        return;
      }
    info_->handlers.push_back(std::move(h));
  }

  TypeInfo* info_;
};

template <class T>
TypeBuilder<T> Registry::Type(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo& info = Entry(std::move(name), std::type_index(typeid(T)));
  if constexpr (std::is_default_constructible_v<T>) {
    info.add = [](GameObject& o) -> Component& { return o.AddComponent<T>(); };
  }
  return TypeBuilder<T>(info);
}

}  // namespace slammed
