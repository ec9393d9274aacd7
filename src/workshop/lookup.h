// The workshop components' look-ups of the current car and the scene's save controller.
#pragma once

#include <string>
#include <string_view>

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/core/errors.h"
#include "platform/engine/singleton.h"

namespace slammed::workshop_detail {

// The current car; throws GameError naming `who` when there is none.
inline Carro& CurrentCar(std::string_view who) {
  Carro* c = Carro::Instance().get();
  if (!c) throw GameError(std::string(who) + ": there is no current car");
  return *c;
}

// The scene's save controller; throws MissingPartError naming `who` when the loaded scenes have none.
inline SaveController& SceneSave(std::string_view who) {
  return SceneSingleton<SaveController>::Require(who);
}

}  // namespace slammed::workshop_detail
