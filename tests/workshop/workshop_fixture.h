// Test helper: a workshop scene (save controller, Oficina with its buttons and label, sliders bound to it) and complete cars.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "ads/types.h"
#include "car/car_fixture.h"
#include "car/carro.h"
#include "car/types.h"
#include "persistence/save_controller.h"
#include "platform/audio/types.h"
#include "platform/core/log.h"
#include "platform/engine/event.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/types.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/types.h"
#include "workshop/oficina.h"
#include "workshop/types.h"

namespace slammed::testing {

// Every entry of a store, as text, to compare whole stores before and after.
inline std::map<std::string, std::string> StoreSnapshot(const PrefStore& store) {
  std::map<std::string, std::string> out;
  store.ForEach("", [&](const std::string& key, const PrefValue& v) {
    out[key] = std::visit([](const auto& x) {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
      else return std::to_string(x);
    }, v);
  });
  return out;
}

class WorkshopTest : public ::testing::Test {
 protected:
  WorkshopTest() : world(std::make_unique<MemoryPrefStore>()) {
    RegisterCarTypes();
    RegisterUiTypes();
    RegisterVehicleTypes();
    RegisterAudioTypes();
    RegisterAdsTypes();
    RegisterWorkshopTypes();
    world.CreateScene("Menu");
    save = &Make("SaveController").AddComponent<SaveController>();

    GameObject& o = Make("Oficina");
    oficina = &o.AddComponent<Oficina>();
    pedal = &Make("TestarRonco", &o).AddComponent<RevPedal>();
    oficina->bntTestarRonco = &pedal->gameObject();
    oficina->bntInstalarNeon = &Make("InstalarNeon", &o);
    oficina->bntRemoverNeon = &Make("RemoverNeon", &o);
    oficina->tipoTracao = &Make("Tracao", &o).AddComponent<Text>();
    oficina->skin0 = &Make("Skin0", &o);
    oficina->skin1 = &Make("Skin1", &o);
    oficina->skin2 = &Make("Skin2", &o);
    oficina->bntLiberarSkin = &Make("LiberarSkin", &o);
    oficina->bntLiberarSkin->SetActive(false);
  }

  // An object in the active scene, under `parent` or as a root.
  GameObject& Make(std::string name, GameObject* parent = nullptr) {
    return world.ActiveScene()->CreateObject(std::move(name), parent);
  }

  // A complete car whose engine notes each carry a rig-driven source (on) and a pedal-driven one
  // (off), as the car resources have them. The car created last is the current car.
  Carro& AddCar(int id, const std::function<void(Carro&)>& configure = {}, FullCarParts parts = {}) {
    return BuildFullCar(
        world,
        [&](Carro& c) {
          c.carro.idCarro = id;
          c.carro.rigidCarro = c.GetComponent<Rigidbody>();
          GameObject& notas = *c.ronco.roncos;
          for (int i = 0; i < notas.ChildCount(); ++i) {
            notas.Child(i).AddComponent<RigEngineSource>();
            notas.Child(i).AddComponent<PedalEngineSource>().SetEnabled(false);
          }
          if (configure) configure(c);
        },
        parts);
  }

  // The menu's situation: one car, both the current car and the save controller's car, started.
  Carro& StartMenuCar(int id, const std::function<void(Carro&)>& configure = {}, FullCarParts parts = {}) {
    Carro& c = AddCar(id, configure, parts);
    save->carro = &c;
    world.Step(0);
    return c;
  }

  // A slider under "UI/<name>" whose value change calls the workshop handler `handler` with the slider.
  Slider& AddSlider(const std::string& handler, float min = 0, float max = 1) {
    GameObject* ui = world.ActiveScene()->Find("UI");
    if (!ui) ui = &Make("UI");
    Slider& s = Make(handler, ui).AddComponent<Slider>();
    s.SetMinValue(min);
    s.SetMaxValue(max);
    s.onValueChanged.AddBinding({.target = &oficina->gameObject(), .type = "Oficina", .handler = handler});
    return s;
  }

  // A handler called as a scene binding calls it (errors reach the test).
  void Call(const std::string& handler, HandlerArg arg = {}) { Registry::Global().Call(*oficina, handler, arg); }

  float StoredFloat(const std::string& key) { return world.Prefs().GetFloat(key, -999); }
  int StoredInt(const std::string& key) { return world.Prefs().GetInt(key, -999); }

  // The body paint material and the front-left wheel's paint material of a car.
  static Material& BodyPaint(Carro& c) {
    Renderer& r = *c.carro.meshRendererCarro;
    return r.MaterialAt(r.FindMaterialIndex("CorCarro (Instance)"));
  }
  static Material& WheelPaint(Carro& c, int wheel = 0) {
    Renderer& r = *c.rodas.skineedMeshRendererRodas[wheel];
    return r.MaterialAt(r.FindMaterialIndex("CorRoda (Instance)"));
  }
  static Animator& Holder(const Ref<GameObject>& wheel) { return *wheel->Child(0).GetComponent<Animator>(); }

  // No test expects an error line unless it clears them itself.
  void TearDown() override {
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << ::testing::PrintToString(log.Texts());
  }

  CapturingLogSink log;
  World world;
  SaveController* save = nullptr;
  Oficina* oficina = nullptr;
  RevPedal* pedal = nullptr;
};

}  // namespace slammed::testing
