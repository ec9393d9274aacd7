// Test helper: builds a minimal car (rig, rigid body, engine-note parent, Carro) into the active scene.
#pragma once

#include <functional>
#include <string>

#include "car/carro.h"
#include "platform/engine/scene.h"
#include "platform/engine/templates.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::testing {

struct TestCarParts {
  bool rig = true;
  bool roncos = true;
  int engineNotes = 2;
};

// `configure` runs on the record before the creation step, as content would set it.
inline Carro& BuildTestCar(World& world, const std::function<void(Carro&)>& configure = {},
                           TestCarParts parts = {}) {
  LambdaObjectTemplate tmpl([&](Scene& scene, GameObject* parent) -> GameObject& {
    GameObject& car = scene.CreateObject("Carro", parent);
    car.AddComponent<Rigidbody>();
    if (parts.rig) car.AddComponent<VehicleRig>();
    Carro& c = car.AddComponent<Carro>();
    if (parts.roncos) {
      GameObject& roncos = scene.CreateObject("Roncos", &car);
      for (int i = 0; i < parts.engineNotes; ++i) scene.CreateObject("Ronco" + std::to_string(i), &roncos);
      c.ronco.roncos = &roncos;
    }
    if (configure) configure(c);
    return car;
  });
  return *world.Instantiate(tmpl).GetComponent<Carro>();
}

}  // namespace slammed::testing
