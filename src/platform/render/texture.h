// Texture: a named image asset as the scene state refers to it; the renderer back end loads it by name.
#pragma once

#include <string>

#include "platform/engine/registry.h"

namespace slammed {

// An empty name is "no texture".
struct Texture {
  std::string name;

  bool Empty() const { return name.empty(); }
  friend bool operator==(const Texture&, const Texture&) = default;
};

// Written in content as the texture's name; null or "" is no texture.
template <>
struct FieldTraits<Texture> {
  static void Read(Texture& out, const Json& j, const RefResolver&) {
    if (j.is_null()) {
      out = {};
      return;
    }
    if (!j.is_string()) throw FieldError("expected a texture name");
    out = {j.get<std::string>()};
  }
  static Json Write(const Texture& t) {
    if (t.Empty()) return nullptr;
    return t.name;
  }
};

}  // namespace slammed
