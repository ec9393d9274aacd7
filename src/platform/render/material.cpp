// Material properties, copies and the content form.
#include "platform/render/material.h"

namespace slammed {

// Matches on name and type together, so storing a float under a name that already holds a colour
// leaves the colour alone and appends a second entry. Entries with the same name and type are
// overwritten in place, which keeps one value per pair and the order first set.
template <class V>
void Material::Store(std::string_view property, V value) {
  for (Property& p : properties_)
    if (p.name == property)
      if (V* v = std::get_if<V>(&p.value)) {
        *v = std::move(value);
        return;
      }
  properties_.push_back({std::string(property), std::move(value)});
}

Color Material::GetColor(std::string_view p) const {
  const Color* v = Find<Color>(p);
  return v ? *v : Color{};
}
void Material::SetColor(std::string_view p, Color c) { Store(p, c); }
float Material::GetFloat(std::string_view p) const {
  const float* v = Find<float>(p);
  return v ? *v : 0.0f;
}
void Material::SetFloat(std::string_view p, float v) { Store(p, v); }
Texture Material::GetTexture(std::string_view p) const {
  const Texture* v = Find<Texture>(p);
  return v ? *v : Texture{};
}
void Material::SetTexture(std::string_view p, Texture t) { Store(p, std::move(t)); }

// Looks at the name alone, so true doesn't tell which typed getter will find a value: with only a
// float "_X" stored, this returns true while GetColor("_X") gives the clear colour.
bool Material::HasProperty(std::string_view p) const {
  for (const Property& prop : properties_)
    if (prop.name == p) return true;
  return false;
}

std::shared_ptr<Material> Material::Copy() const { return std::make_shared<Material>(*this); }

std::shared_ptr<Material> Material::MakeInstance() const {
  auto m = Copy();
  // Appended on each call without checking for an existing suffix: an instance of "Paint
  // (Instance)" becomes "Paint (Instance) (Instance)". Renderer::FindMaterialIndex predicts copy
  // names from this same rule, so the two must change together.
  m->name_ += kInstanceSuffix;
  return m;
}

std::shared_ptr<Material> Material::FromJson(const Json& j) {
  if (!j.is_object()) throw FieldError("expected a material {name, colors, floats, textures}");
  auto m = std::make_shared<Material>();
  // The field readers need a resolver, but a material's values are colours, numbers and texture
  // names, so this one resolves every object reference to null.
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
            // Each level prefixes its own key and rethrows, so the message locates the bad value:
            // a wrong "_Color" under "colors" ends up as "material.colors: _Color: ...".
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

// Sorting by type into three objects keeps a colour and a float of the same name from overwriting
// each other. The final else can take the Texture unchecked because the variant has no fourth
// alternative.
Json Material::ToJson() const {
  Json colors = Json::object(), floats = Json::object(), textures = Json::object();
  for (const Property& p : properties_) {
    if (const Color* c = std::get_if<Color>(&p.value)) colors[p.name] = FieldTraits<Color>::Write(*c);
    else if (const float* f = std::get_if<float>(&p.value)) floats[p.name] = *f;
    else textures[p.name] = FieldTraits<Texture>::Write(std::get<Texture>(p.value));
  }
  return Json{{"name", name_}, {"colors", colors}, {"floats", floats}, {"textures", textures}};
}

}  // namespace slammed
