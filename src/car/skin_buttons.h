// The skin buttons a car offers, shared by the menu and the workshop.
#pragma once

#include "car/carro.h"

namespace slammed {

// Two skin textures (the car's own paint and one skin) show buttons 0 and 1 and hide 2; three
// show all three; any other count leaves the buttons as they are.
inline void MostrarBotoesSkin(const Carro& car, const Ref<GameObject>& skin0, const Ref<GameObject>& skin1,
                              const Ref<GameObject>& skin2) {
  const std::size_t n = car.carroSkin.skinsTextura.size();
  if (n != 2 && n != 3) return;
  SetActiveIfPresent(skin0, true);
  SetActiveIfPresent(skin1, true);
  SetActiveIfPresent(skin2, n == 3);
}

}  // namespace slammed
