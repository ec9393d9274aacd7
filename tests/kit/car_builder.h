// Test kit: a complete car object (body, four wheel holders with models, engine notes, neon,
// shadow, optional skin item), built into a scene the way a car resource builds it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "car/carro.h"
#include "car/carros_skin_itens.h"
#include "platform/anim/animator.h"
#include "platform/engine/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::testing {

struct FullCarParts {
  std::string name = "Carro";
  int wheelModels = 5;  // each holder gets these and one extra last child
  int engineNotes = 3;
  std::vector<std::string> bodyMaterials = {"Cromado", "CorCarro"};
  std::vector<std::string> wheelMaterials = {"Pneu", "CorRoda"};
  bool skinItem = false;
  VehicleRigDef rig{};
  float stanceDefault = 0;  // default of the holders' "aro", "tala" and "fora"
  // A car that drives in a map: on the cars' physics layer "Carro" with a box collider, and
  // engine notes that follow the rig.
  bool drivable = false;
};

inline std::shared_ptr<Material> NamedMaterial(const std::string& name) {
  auto m = std::make_shared<Material>(name);
  m->SetColor(Color{0.5f, 0.5f, 0.5f, 1});
  return m;
}

// Builds the car's objects under `parent`; `configure` sets the resource values (idCarro,
// rodaPadrao, ...) before any lifecycle step runs.
inline GameObject& BuildCarObject(Scene& scene, GameObject* parent, const FullCarParts& parts,
                                  const std::function<void(Carro&)>& configure = {}) {
  GameObject& car = scene.CreateObject(parts.name, parent);
  if (parts.drivable) car.SetLayer("Carro");
  car.AddComponent<Rigidbody>();
  car.AddComponent<VehicleRig>(parts.rig);
  if (parts.drivable) car.AddComponent<BoxCollider>().SetSize({2, 1.5f, 4});
  Carro& c = car.AddComponent<Carro>();

  GameObject& body = scene.CreateObject("Carroceria", &car);
  auto& bodyRenderer = body.AddComponent<MeshRenderer>();
  Renderer::MaterialList bodyMats;
  for (auto& n : parts.bodyMaterials) bodyMats.push_back(NamedMaterial(n));
  bodyRenderer.SetSharedMaterials(bodyMats);
  c.carro.meshRendererCarro = &bodyRenderer;

  auto stance = std::make_shared<AnimatorController>();
  stance->name = "RodaStance";
  for (const char* p : {"aro", "tala", "fora"}) stance->parameters.push_back({p, AnimatorParameterType::Float, parts.stanceDefault});
  stance->states.emplace_back().name = "Pose";
  GameObject& rodas = scene.CreateObject("Rodas", &car);
  Ref<GameObject>* wheels[] = {&c.rodas.FL, &c.rodas.FR, &c.rodas.RL, &c.rodas.RR};
  const char* names[] = {"FL", "FR", "RL", "RR"};
  for (int w = 0; w < 4; ++w) {
    GameObject& wheel = scene.CreateObject(names[w], &rodas);
    GameObject& holder = scene.CreateObject("Suporte", &wheel);
    holder.AddComponent<Animator>().SetController(stance);
    for (int m = 0; m < parts.wheelModels; ++m) {
      GameObject& model = scene.CreateObject("Modelo" + std::to_string(m), &holder);
      Renderer::MaterialList mats;
      for (auto& n : parts.wheelMaterials) mats.push_back(NamedMaterial(n));
      model.AddComponent<SkinnedMeshRenderer>().SetSharedMaterials(mats);
    }
    scene.CreateObject("Freio", &holder);
    *wheels[w] = &wheel;
  }

  GameObject& roncos = scene.CreateObject("Roncos", &car);
  for (int i = 0; i < parts.engineNotes; ++i) {
    GameObject& note = scene.CreateObject("Ronco" + std::to_string(i), &roncos);
    if (parts.drivable) note.AddComponent<RigEngineSource>();
    note.AddComponent<EngineSynth>();
    scene.CreateObject("Turbo", &note).AddComponent<TurboSound>();
  }
  c.ronco.roncos = &roncos;

  c.neonCarro.neon = &scene.CreateObject("Neon", &car).AddComponent<Light>();
  c.sombra.projetorSombra = &scene.CreateObject("Sombra", &car).AddComponent<Projector>();
  c.carroSkin.skinsTextura = {Texture{}, Texture{"Skin1"}, Texture{"Skin2"}, Texture{"Skin3"}};
  if (parts.skinItem) {
    GameObject& item = scene.CreateObject("Giroflex", &car);
    auto bar = std::make_shared<AnimatorController>();
    bar->name = "GiroFlex";
    bar->parameters.push_back({"giroflex", AnimatorParameterType::Trigger, 0});
    bar->states.emplace_back().name = "Desligado";
    bar->states.emplace_back().name = "Ligado";
    bar->transitions.push_back({.from = "Desligado", .to = "Ligado", .trigger = "giroflex"});
    Animator& anim = item.AddComponent<Animator>();
    anim.SetController(bar);
    c.carroSkin.skinItem = &item;
    c.carroSkin.animatorSkinItem = &anim;
    auto& itens = car.AddComponent<CarrosSkinItens>();
    itens.skinItem = &item;
    itens.animatorSkinItem = &anim;
  }
  if (configure) configure(c);
  return car;
}

}  // namespace slammed::testing
