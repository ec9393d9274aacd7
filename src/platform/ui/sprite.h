// Sprite: a named picture a widget shows; the empty name is "no sprite".
#pragma once

#include <string>

#include "platform/engine/registry.h"

namespace slammed {

struct Sprite {
  std::string name;

  bool Empty() const { return name.empty(); }
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Written in content as the sprite's name, or null for none.
template <>
struct FieldTraits<Sprite> {
  static void Read(Sprite& out, const Json& j, const RefResolver&) {
    if (j.is_null()) {
      out = {};
      return;
    }
    if (!j.is_string()) throw FieldError("expected a sprite name");
    out.name = j.get<std::string>();
  }
  static Json Write(const Sprite& s) { return s.name.empty() ? Json(nullptr) : Json(s.name); }
};

}  // namespace slammed
