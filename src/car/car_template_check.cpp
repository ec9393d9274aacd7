// The load-time check of car templates: every part the car's behaviour reaches must be in the file.
#include <string>

#include "car/carro.h"
#include "car/carros_skin_itens.h"
#include "car/lens_flare_giro_flex.h"
#include "car/types.h"
#include "platform/anim/animator.h"
#include "platform/content/content_library.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

// Walks a car template from its root and refuses it at the first missing part, unexpected child or
// out-of-range index. AddCarTemplateValidators hands the library a callback that runs
// CheckCarTemplate, which tests the root's components and then the wheels, engine notes and skins,
// all on the Carro found there. Failures go through ContentCheck::Fail with the object at fault,
// or through FailField when a Carro field is wrong. Neither may return, because the lines after a
// failed test use what it tested.
bool HasMaterialNamed(const Renderer& r, std::string_view name) {
  for (const auto& m : r.SharedMaterials())
    if (m && m->Name() == name) return true;
  return false;
}

// Name and type must both match, so a parameter with the right name but another type counts as
// missing. An Animator without a controller gives false as well, which lets callers report both
// cases with one message.
bool HasParameter(const Animator& a, std::string_view name, AnimatorParameterType type) {
  if (!a.Controller()) return false;
  const AnimatorParameter* p = a.Controller()->FindParameter(name);
  return p && p->type == type;
}

// A Carro field that is unset or out of range: named at the Carro component's node of the root.
[[noreturn]] void FailField(const ContentCheck& check, const std::string& what) {
  // The index is the Carro's position in the root's component list: as the third component it adds
  // "/components/2" to the root's place. CheckCarTemplate calls the checks that end here only
  // after it has found a Carro on the root.
  const GameObject& root = *check.Root();
  std::string where = check.WhereOf(root);
  const auto& comps = root.Components();
  for (std::size_t i = 0; i < comps.size(); ++i)
    if (dynamic_cast<const Carro*>(comps[i].get())) where += "/components/" + std::to_string(i);
  check.Fail(where + " (\"" + root.Path() + "\"): Carro: " + what);
}

// Expects the chain wheel, holder as first child, then the wheel models as the holder's children.
// The four holders must have equally many children, because the single rodaPadrao index is checked
// against one shared model count.
void CheckWheels(const ContentCheck& check, const Carro& car) {
  const std::pair<const char*, const Ref<GameObject>*> wheels[] = {
      {"rodas.FL", &car.rodas.FL}, {"rodas.FR", &car.rodas.FR}, {"rodas.RL", &car.rodas.RL}, {"rodas.RR", &car.rodas.RR}};
  // -1 means that no holder has been counted yet. The front-left wheel comes first in the table
  // and sets the number the other three are compared with, so moving it would make the message
  // below wrong.
  int children = -1;
  for (const auto& [field, ref] : wheels) {
    if (!*ref) FailField(check, std::string(field) + " is not set");
    const GameObject& wheel = **ref;
    if (wheel.ChildCount() == 0) check.Fail(wheel, std::string(field) + ": expected a wheel holder as first child");
    const GameObject& holder = wheel.Child(0);
    const Animator* anim = holder.GetComponent<Animator>();
    if (!anim) check.Fail(holder, "wheel holder: expected an Animator");
    for (const char* param : {"aro", "tala", "fora"})
      if (!HasParameter(*anim, param, AnimatorParameterType::Float))
        check.Fail(holder, std::string("wheel holder: its Animator's controller has no float parameter \"") + param + "\"");
    // Wheel models 0..n-2, then the holder's extra last child.
    if (holder.ChildCount() < 2)
      check.Fail(holder, "wheel holder: expected at least one wheel model and the extra last child, found " +
                             std::to_string(holder.ChildCount()) + " children");
    if (children >= 0 && holder.ChildCount() != children)
      check.Fail(holder, "wheel holder: expected " + std::to_string(children) + " children like the front-left holder, found " +
                             std::to_string(holder.ChildCount()));
    children = holder.ChildCount();
    // Stops before the last child, which is not a wheel model and needs no renderer: with 5
    // children, 0..3 are tested and child 4 is skipped.
    for (int i = 0; i < holder.ChildCount() - 1; ++i)
      if (!holder.Child(i).GetComponentInChildren<SkinnedMeshRenderer>(true))
        check.Fail(holder.Child(i), "wheel model " + std::to_string(i) + ": expected a SkinnedMeshRenderer");
  }
  // Every holder has at least 2 children by now, so there is at least one model. With 5 children
  // `modelos` is 4 and rodaPadrao may be 0..3.
  const int modelos = children - 1;
  if (car.rodas.rodaPadrao < 0 || car.rodas.rodaPadrao >= modelos)
    FailField(check, "rodas.rodaPadrao " + std::to_string(car.rodas.rodaPadrao) + " is not one of the wheel models 0.." +
                         std::to_string(modelos - 1));
  if (car.rodas.tamanhoPneu < 0 || car.rodas.tamanhoPneu > 12)
    FailField(check, "rodas.tamanhoPneu " + std::to_string(car.rodas.tamanhoPneu) + " is not a tyre code 0..12");
}

// Notes and whistles are found by position: each child of the parent is one engine note, and its
// TurboSound must sit on the note's first child. A whistle placed second is refused even though it
// exists.
void CheckEngineNotes(const ContentCheck& check, const Carro& car) {
  if (!car.ronco.roncos) FailField(check, "ronco.roncos (the engine-note parent) is not set");
  const GameObject& roncos = *car.ronco.roncos;
  if (roncos.ChildCount() == 0) check.Fail(roncos, "engine-note parent: expected at least one engine note");
  for (int i = 0; i < roncos.ChildCount(); ++i) {
    const GameObject& nota = roncos.Child(i);
    if (!nota.GetComponent<EngineSynth>()) check.Fail(nota, "engine note: expected an EngineSynth");
    if (nota.ChildCount() == 0 || !nota.Child(0).GetComponent<TurboSound>())
      check.Fail(nota, "engine note: expected a turbo whistle with a TurboSound as first child");
  }
  // The parent is known to have a child here, so the range in the message is never empty. With 3
  // notes, 0..2 pass and 3 is refused.
  if (car.ronco.roncoInicial < 0 || car.ronco.roncoInicial >= roncos.ChildCount())
    FailField(check, "ronco.roncoInicial " + std::to_string(car.ronco.roncoInicial) + " is not one of the engine notes 0.." +
                         std::to_string(roncos.ChildCount() - 1));
}

// Textures are indexed by skin number, so the list needs at least three entries; entry 0 is not
// tested. The size comes first in the condition to keep the index in range: a list of two can pass
// for skin 1 and then fails for skin 2.
void CheckSkins(const ContentCheck& check, const Carro& car) {
  const GameObject& root = *check.Root();
  // The menu and the workshop offer skins 1 and 2 on every car.
  for (std::size_t skin : {1u, 2u})
    if (car.carroSkin.skinsTextura.size() <= skin || car.carroSkin.skinsTextura[skin].Empty())
      FailField(check, "carroSkin.skinsTextura has no texture for skin " + std::to_string(skin));
  // The skin item is optional, and a car without one is done here. With one, its animator, a
  // CarrosSkinItens and the lens flares are required to be wired up too.
  if (!car.carroSkin.skinItem) return;
  const Ref<Animator>& anim = car.carroSkin.animatorSkinItem;
  if (!anim) FailField(check, "carroSkin.skinItem is set but carroSkin.animatorSkinItem is not");
  if (!HasParameter(*anim, "giroflex", AnimatorParameterType::Trigger))
    check.Fail(anim->gameObject(), "skin item: its Animator's controller has no trigger \"giroflex\"");
  const CarrosSkinItens* itens = root.GetComponentInChildren<CarrosSkinItens>(true);
  if (!itens || !itens->skinItem)
    FailField(check, "a car with a skin item needs a CarrosSkinItens with its skinItem set");
  // Flares are looked for on the item itself and then on its direct children, not deeper. Having
  // none is accepted; one with lensFlare unset is not.
  for (const LensFlareGiroFlex* f : car.carroSkin.skinItem->GetComponents<LensFlareGiroFlex>())
    if (!f->lensFlare) check.Fail(f->gameObject(), "LensFlareGiroFlex: lensFlare is not set");
  for (const auto& child : car.carroSkin.skinItem->Children())
    for (const LensFlareGiroFlex* f : child->GetComponents<LensFlareGiroFlex>())
      if (!f->lensFlare) check.Fail(*child, "LensFlareGiroFlex: lensFlare is not set");
}

void CheckCarTemplate(const ContentCheck& check) {
  const GameObject& root = *check.Root();
  const Carro* car = root.GetComponent<Carro>();
  if (!car) check.Fail(root, "a car template's root needs a Carro");
  if (!root.GetComponent<VehicleRig>()) check.Fail(root, "a car template's root needs a VehicleRig");

  // This test must come before the next, which dereferences the renderer to read its materials.
  if (!car->carro.meshRendererCarro) FailField(check, "carro.meshRendererCarro (the body renderer) is not set");
  if (!HasMaterialNamed(*car->carro.meshRendererCarro, "CorCarro"))
    check.Fail(car->carro.meshRendererCarro->gameObject(), "body renderer: expected a material named \"CorCarro\"");
  if (car->carro.numTracao < 1 || car->carro.numTracao > 3)
    FailField(check, "carro.numTracao " + std::to_string(car->carro.numTracao) + " is not a drive type 1, 2 or 3");
  CheckWheels(check, *car);
  CheckEngineNotes(check, *car);
  if (!car->neonCarro.neon) FailField(check, "neonCarro.neon (the neon light) is not set");
  if (!car->sombra.projetorSombra) FailField(check, "sombra.projetorSombra (the shadow projector) is not set");
  CheckSkins(check, *car);
}

}  // namespace

// Only registers the check, so it has to be called before the content is bound, as Game does.
void AddCarTemplateValidators(ContentLibrary& library) {
  // One check for both prefixes, so a car file answering both is refused with one line, not two.
  library.AddTemplateValidator("", [](const ContentCheck& check) {
    // A key under neither prefix passes without being looked at.
    if (check.Key().starts_with("Carros/") || check.Key().starts_with("PlayerVehicles/")) CheckCarTemplate(check);
  });
}

}  // namespace slammed
