// MenuTrack: one track of the menu's carousel (name, scene, preview picture, background), and its lock entry.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/registry.h"
#include "platform/ui/sprite.h"

namespace slammed {

struct MenuTrack {
  std::string nomeMapa;      // display name
  std::string mapNameScene;  // scene loaded for the track; also names its lock entry
  Sprite map;                // preview picture
  Sprite background;         // menu background shown with the track
};

// Written in content as {"nomeMapa": text, "mapNameScene": text, "map": sprite, "background": sprite};
// keys left out keep their defaults, unknown keys are refused.
template <>
struct FieldTraits<MenuTrack> {
  static void Read(MenuTrack& out, const Json& j, const RefResolver& resolver) {
    if (!j.is_object()) throw FieldError("expected a track {nomeMapa, mapNameScene, map, background}");
    MenuTrack t;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      try {
        if (k == "nomeMapa") FieldTraits<std::string>::Read(t.nomeMapa, *it, resolver);
        else if (k == "mapNameScene") FieldTraits<std::string>::Read(t.mapNameScene, *it, resolver);
        else if (k == "map") FieldTraits<Sprite>::Read(t.map, *it, resolver);
        else if (k == "background") FieldTraits<Sprite>::Read(t.background, *it, resolver);
        else throw FieldError("unknown key of a track");
      } catch (const FieldError& e) {
        throw FieldError(k + ": " + e.what());
      }
    }
    out = std::move(t);
  }
  static Json Write(const MenuTrack& t) {
    return Json{{"nomeMapa", t.nomeMapa},
                {"mapNameScene", t.mapNameScene},
                {"map", FieldTraits<Sprite>::Write(t.map)},
                {"background", FieldTraits<Sprite>::Write(t.background)}};
  }
};

}  // namespace slammed
