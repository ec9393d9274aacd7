// Material properties, copies and the content form.
#include "platform/render/material.h"

namespace slammed {

namespace {
// Keeps colours, floats and textures in three separate name-keyed maps, with every named read and
// write going through two shared helpers. One name may therefore exist as a colour and a float at
// once. Loading fills a fresh material through the public setters, and saving walks the maps back
// into the same layout. Copies duplicate the maps, so later property changes on a copy stay out of
// the original.
template <class M, class V>
V Lookup(const M& map, std::string_view key, V fallback) {
  // The maps use std::less<>, so a string_view is searched for directly without building a
  // std::string.
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
// Overwrites in place when the key exists; an owning std::string key is built only for a new
// entry.
template <class M, class V>
void Store(M& map, std::string_view key, V value) {
  auto it = map.find(key);
  if (it == map.end()) map.emplace(std::string(key), std::move(value));
  else it->second = std::move(value);
}
}  // namespace

Color Material::GetColor(std::string_view p) const { return Lookup(colors_, p, Color{}); }
void Material::SetColor(std::string_view p, Color c) { Store(colors_, p, c); }
float Material::GetFloat(std::string_view p) const { return Lookup(floats_, p, 0.0f); }
void Material::SetFloat(std::string_view p, float v) { Store(floats_, p, v); }
Texture Material::GetTexture(std::string_view p) const { return Lookup(textures_, p, Texture{}); }
void Material::SetTexture(std::string_view p, Texture t) { Store(textures_, p, std::move(t)); }

bool Material::HasProperty(std::string_view p) const {
  return colors_.find(p) != colors_.end() || floats_.find(p) != floats_.end() ||
         textures_.find(p) != textures_.end();
}

std::shared_ptr<Material> Material::Copy() const { return std::make_shared<Material>(*this); }

std::shared_ptr<Material> Material::MakeInstance() const {
  auto m = Copy();
  m->name_ += kInstanceSuffix;
  return m;
}

std::shared_ptr<Material> Material::FromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("expected a material {name, colors, floats, textures}");
  auto m = std::make_shared<Material>();
  // The field readers require a resolver, but a material holds no references to game objects, so
  // this one finds nothing.
  struct NoObjects : RefResolver {
    GameObject* ResolveObject(std::string_view) const override { return nullptr; }
  } resolver;
  for (auto& [key, value] : j.items()) {
    try {
      if (key == "name") {
        FieldTraits<std::string>::Read(m->name_, value, resolver);
      } else if (key == "colors" || key == "floats" || key == "textures") {
        if (!value.is_object()) throw FieldError("expected an object of properties");
        for (auto& [prop, v] : value.items()) {
          // Nested handlers build the error path from the inside out: a bad "_Color" under
          // "colors" reads "material.colors: _Color: ...".
          try {
            if (key == "colors") {
              Color c;
              FieldTraits<Color>::Read(c, v, resolver);
              m->SetColor(prop, c);
            } else if (key == "floats") {
              float f = 0;
              FieldTraits<float>::Read(f, v, resolver);
              m->SetFloat(prop, f);
            } else {
              Texture t;
              FieldTraits<Texture>::Read(t, v, resolver);
              m->SetTexture(prop, t);
            }
          } catch (const FieldError& e) {
            throw FieldError(prop + ": " + e.what());
          }
        }
      } else {
        throw FieldError("unknown key");
      }
    } catch (const FieldError& e) {
      throw FieldError("material." + key + ": " + e.what());
    }
  }
  return m;
}

// Empty groups are still written as {}. An empty texture becomes null, which FromJson stores as an
// empty texture, so HasProperty stays true after a round trip.
Json Material::ToJson() const {
  Json colors = Json::object(), floats = Json::object(), textures = Json::object();
  for (auto& [k, v] : colors_) colors[k] = FieldTraits<Color>::Write(v);
  for (auto& [k, v] : floats_) floats[k] = v;
  for (auto& [k, v] : textures_) textures[k] = FieldTraits<Texture>::Write(v);
  return Json{{"name", name_}, {"colors", colors}, {"floats", floats}, {"textures", textures}};
}

}  // namespace slammed
