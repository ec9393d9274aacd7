// Test helper: a complete car from the test kit, and a world with a save controller to start it in.
#pragma once

#include <functional>
#include <memory>

#include "car/carro.h"
#include "car/types.h"
#include "kit/car_builder.h"
#include "persistence/save_controller.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed::testing {

// The resource values (idCarro, rodaPadrao, ...) are set by `configure`, before the creation step.
inline Carro& BuildFullCar(World& world, const std::function<void(Carro&)>& configure = {}, FullCarParts parts = {}) {
  LambdaObjectTemplate tmpl(
      [&](Scene& scene, GameObject* parent) -> GameObject& { return BuildCarObject(scene, parent, parts, configure); });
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
