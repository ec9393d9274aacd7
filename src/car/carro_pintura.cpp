// The car's paint, skin and glass tint on the body material, and the wheel paint on the wheel models.
#include <string>
#include <string_view>

#include "car/carro.h"
#include "platform/engine/game_object.h"

namespace slammed {

namespace {

// Names of the renderers' own copies of the authored materials.
constexpr std::string_view kCorCarro = "CorCarro (Instance)";
constexpr std::string_view kCorRoda = "CorRoda (Instance)";
constexpr std::string_view kGlossiness = "_Glossiness";
constexpr std::string_view kMetallic = "_Metallic";
constexpr std::string_view kGlassColor = "_GlassColor";

// The body renderer's first material named "CorCarro (Instance)", or nullptr when none is named so.
Material* BodyPaint(const Carro& car) {
  if (!car.carro.meshRendererCarro)
    throw MissingPartError("Carro on \"" + car.gameObject().Path() + "\": no body renderer (carro.meshRendererCarro)");
  Renderer& r = *car.carro.meshRendererCarro;
  int i = r.FindMaterialIndex(kCorCarro);
  return i < 0 ? nullptr : &r.MaterialAt(i);
}

}  // namespace

Vec3 Carro::ConvertColorToVector3(Color cor) { return {cor.r, cor.g, cor.b}; }

void Carro::MudarCorCarro() { MudarCorCarroAplicar(); }
void Carro::MudarCorVidro() { MudarCorVidroAplicar(); }
void Carro::MudarCorRoda() { MudarCorRodaAplicar(); }

void Carro::MudarCorCarroAplicar() {
  if (Material* m = BodyPaint(*this)) {
    const int skin = carroSkin.numSkin;
    if (skin != 0) {
      m->SetColor(Color::White());
      // A skin number without a texture entry shows plain white rather than failing.
      const bool hasTexture = skin > 0 && static_cast<std::size_t>(skin) < carroSkin.skinsTextura.size();
      m->SetMainTexture(hasTexture ? carroSkin.skinsTextura[static_cast<std::size_t>(skin)] : Texture{});
      // The skin item belongs to skin 2; skins 3 and above leave it as it is.
      if (skin == 2 && carroSkin.skinItem) carroSkin.skinItem->SetActive(true);
      if (skin == 1 && carroSkin.skinItem) carroSkin.skinItem->SetActive(false);
    } else {
      m->SetMainTexture(Texture{});
      m->SetColor(carro.corCarro);
      if (carroSkin.skinItem) carroSkin.skinItem->SetActive(false);
    }
    m->SetFloat(kGlossiness, carro.corCarro_Glossiness);
    m->SetFloat(kMetallic, carro.corCarro_Metallic);
  }
  carro.vectorCorCarro = ConvertColorToVector3(carro.corCarro);
}

void Carro::MudarCorVidroAplicar() {
  // Glass is not a material of its own: the car shader tints it from the body material.
  if (Material* m = BodyPaint(*this)) m->SetColor(kGlassColor, carro.corVidro);
  carro.vectorCorVidro = ConvertColorToVector3(carro.corVidro);
}

void Carro::MudarCorRodaAplicar() {
  // All four wheels show the same model, so the slot found on the front-left one serves all.
  const Ref<SkinnedMeshRenderer>& first = rodas.skineedMeshRendererRodas[0];
  const int slot = first ? first->FindMaterialIndex(kCorRoda) : -1;
  if (slot >= 0) {
    for (const Ref<SkinnedMeshRenderer>& r : rodas.skineedMeshRendererRodas) {
      // A wheel whose model was never shown (an empty slot) or that lacks the slot keeps its paint.
      if (!r || slot >= r->MaterialCount()) continue;
      Material& m = r->MaterialAt(slot);
      m.SetColor(rodas.corRoda);
      m.SetFloat(kGlossiness, rodas.corRoda_Glossiness);
      m.SetFloat(kMetallic, rodas.corRoda_Metallic);
    }
  }
  rodas.vectorCorRoda = ConvertColorToVector3(rodas.corRoda);
}

}  // namespace slammed
