// Shared set-up of the gameplay tests: a world with the local ad network, complete car templates, scenes by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "car/carro.h"
#include "gameplay/types.h"
#include "kit/car_builder.h"
#include "kit/ad_settings.h"
#include "persistence/save_controller.h"
#include "platform/ads/ad_network.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/render/renderer.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::testing {

// What a car template authors.
struct TestCarDef {
  std::string name = "Carro";
  bool carroIA = false;
  int idCarro = 0;
  int modelosRoda = 3;  // wheel models per holder (the holder has one more child, not a model)
  int roncos = 3;       // engine notes
  int tamanhoPneu = 4;
  int numTracao = 2;
  int rodaPadrao = 0;
  int roncoInicial = 0;
  bool neonCarroInstalado = false;
  float NoSConsumption = 20;
  Color corCarro = Color::Red();  // the record's colour before start-up
};

// A car with every part the start-ups reach: rig and body, a box collider, body renderer, four
// wheels with animated holders and skinned wheel models, neon light, shadow projector, engine
// notes with turbo whistles. The root is on the cars' physics layer "Carro".
inline std::shared_ptr<ObjectTemplate> CarTemplate(TestCarDef def) {
  return std::make_shared<LambdaObjectTemplate>([def](Scene& scene, GameObject* parent) -> GameObject& {
    FullCarParts parts;
    parts.name = def.name;
    parts.wheelModels = def.modelosRoda;
    parts.engineNotes = def.roncos;
    parts.bodyMaterials = {"CorCarro"};
    parts.wheelMaterials = {"CorRoda"};
    parts.drivable = true;
    return BuildCarObject(scene, parent, parts, [&](Carro& c) {
      c.carro.carroIA = def.carroIA;
      c.carro.idCarro = def.idCarro;
      c.carro.numTracao = def.numTracao;
      c.carro.corCarro = def.corCarro;
      c.rodas.tamanhoPneu = def.tamanhoPneu;
      c.rodas.rodaPadrao = def.rodaPadrao;
      c.rodas.posRodaFrenteInit = 0.1f;
      c.rodas.posRodaTrasInit = 0.2f;
      c.ronco.roncoInicial = def.roncoInicial;
      c.neonCarro.neonCarroInstalado = def.neonCarroInstalado;
      c.NoSConsumption = def.NoSConsumption;
    });
  });
}

// A world with an in-memory store and the local ad network (banners load after 1 s), every
// gameplay type registered, and a clean vehicle-kit state. Fails a test that logged an error it
// did not expect (clear `log` after an expected one).
class GameplayTest : public ::testing::Test {
 protected:
  GameplayTest() : world(std::make_unique<MemoryPrefStore>()), network(world, testing::TestAdSettings()) {
    RegisterGameplayTypes();
  }

  void TearDown() override {
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts());
  }

  void AddScene(const std::string& name, std::function<void(Scene&)> build) {
    world.Scenes().Register(name, std::make_shared<LambdaSceneTemplate>(std::move(build)));
  }
  void AddCar(const std::string& path, TestCarDef def) { world.Resources().Register(path, CarTemplate(std::move(def))); }

  // A save controller object, as every map scene has.
  static SaveController& AddSaveController(Scene& scene) {
    return scene.CreateObject("SaveController").AddComponent<SaveController>();
  }

  CapturingLogSink log;
  World world;
  AdNetwork network;
};

}  // namespace slammed::testing
