// Material: a named set of shader properties (colours, floats, textures by name) that renderers use.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/registry.h"
#include "platform/render/texture.h"

namespace slammed {

class Material {
 public:
  // The main (base) colour and main texture properties.
  static constexpr std::string_view kMainColor = "_Color";
  static constexpr std::string_view kMainTexture = "_MainTex";
  // What a per-renderer copy appends to the authored name.
  static constexpr std::string_view kInstanceSuffix = " (Instance)";

  Material() = default;
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Main colour ("_Color") and main texture ("_MainTex").
  Color GetColor() const { return GetColor(kMainColor); }
  void SetColor(Color c) { SetColor(kMainColor, c); }
  Texture MainTexture() const { return GetTexture(kMainTexture); }
  void SetMainTexture(Texture t) { SetTexture(kMainTexture, std::move(t)); }

  // Setting a property adds it when the material did not have it. Reading an absent property
  // gives the type's zero (clear colour, 0, no texture).
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color c);
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  Texture GetTexture(std::string_view property) const;
  void SetTexture(std::string_view property, Texture t);

  // True when the material has a colour, float or texture property of that name.
  bool HasProperty(std::string_view property) const;
  bool HasColor(std::string_view property) const { return Find<Color>(property) != nullptr; }
  bool HasFloat(std::string_view property) const { return Find<float>(property) != nullptr; }
  bool HasTexture(std::string_view property) const { return Find<Texture>(property) != nullptr; }

  // An independent copy with the same name and properties.
  std::shared_ptr<Material> Copy() const;
  // The copy a renderer makes for itself: named "<name> (Instance)".
  std::shared_ptr<Material> MakeInstance() const;

  // Content form: {"name": "...", "colors": {"_Color": [r, g, b, a]}, "floats": {"_Glossiness": 0.5},
  // "textures": {"_MainTex": "name" or null}}. Throws FieldError on a malformed object.
  static std::shared_ptr<Material> FromJson(const Json& j);
  Json ToJson() const;

 private:
  // A colour, a float and a texture may share a name: each type is a property set of its own.
  struct Property {
    std::string name;
    std::variant<Color, float, Texture> value;
  };
  template <class V>
  const V* Find(std::string_view property) const {
    for (const Property& p : properties_)
      if (p.name == property)
        if (const V* v = std::get_if<V>(&p.value)) return v;
    return nullptr;
  }
  template <class V>
  void Store(std::string_view property, V value);

  std::string name_;
  // A handful of properties per material, in the order first set: one block for all of them,
  // which each renderer's own copy repeats.
  std::vector<Property> properties_;
};

// Materials in content are written inline as objects (see Material::FromJson); null is none.
// Copies of one template share its authored materials, read once: a renderer changes only its
// own copies (Renderer::Materials), never the shared ones.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
  static void Read(std::shared_ptr<Material>& out, const Json& j, const RefResolver& r) {
    out = j.is_null() ? nullptr
                      : ReadKept<Material>(j, r, [&] { return Material::FromJson(j); }, [](const Material&) { return true; });
  }
  static Json Write(const std::shared_ptr<Material>& m) { return m ? m->ToJson() : Json(nullptr); }
};

}  // namespace slammed
