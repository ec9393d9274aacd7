// Test helper: a complete car (body, four wheel holders with models, engine notes, neon, shadow, skin item) and its scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "car/carro.h"
#include "car/carros_skin_itens.h"
#include "car/types.h"
#include "persistence/save_controller.h"
#include "platform/anim/animator.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::testing {

struct FullCarParts {
  int wheelModels = 5;  // each holder gets these and one extra last child
  int engineNotes = 3;
  std::vector<std::string> bodyMaterials = {"Cromado", "CorCarro"};
  std::vector<std::string> wheelMaterials = {"Pneu", "CorRoda"};
  bool skinItem = false;
  VehicleRigDef rig{};
  float stanceDefault = 0;  // default of the holders' "aro", "tala" and "fora"
};

inline std::shared_ptr<Material> NamedMaterial(const std::string& name) {
  auto m = std::make_shared<Material>(name);
  m->SetColor(Color{0.5f, 0.5f, 0.5f, 1});
  return m;
}

// The resource values (idCarro, rodaPadrao, ...) are set by `configure`, before the creation step.
inline Carro& BuildFullCar(World& world, const std::function<void(Carro&)>& configure = {}, FullCarParts parts = {}) {
  LambdaObjectTemplate tmpl([&](Scene& scene, GameObject* parent) -> GameObject& {
    GameObject& car = scene.CreateObject("Carro", parent);
    car.AddComponent<Rigidbody>();
    car.AddComponent<VehicleRig>(parts.rig);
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
  });
  return *world.Instantiate(tmpl).GetComponent<Carro>();
}

// A world with a save controller and the car types registered; cars are linked to the store by
// Link (as the menu or the race hook does).
class CarWorld {
 public:
  CarWorld() : world_(std::make_unique<MemoryPrefStore>()) {
    RegisterCarTypes();
    world_.CreateScene("Mapa");
    save_ = &world_.CreateObject("SaveController").AddComponent<SaveController>();
  }
  World& world() { return world_; }
  SaveController& save() { return *save_; }
  PrefStore& prefs() { return world_.Prefs(); }

  // Creates the car, links it as the save controller's car and runs the first frame (its start).
  Carro& StartCar(const std::function<void(Carro&)>& configure = {}, FullCarParts parts = {}) {
    Carro& c = BuildFullCar(world_, configure, parts);
    save_->carro = &c;
    world_.Step(0);
    return c;
  }

 private:
  World world_;
  SaveController* save_;
};

}  // namespace slammed::testing
