// PanelSwitch: screen navigation as scene data; a control's binding hides some objects and shows others.
#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"

namespace slammed {

// Bound to a button (or any event) by its handler "Apply". The lists are scene settings; an
// object that is gone is skipped.
class PanelSwitch : public Component {
 public:
  std::vector<Ref<GameObject>> hide;
  std::vector<Ref<GameObject>> show;

  // Hides every object of `hide`, then shows every object of `show`, so an object on both
  // lists ends up shown and a panel can be re-opened by the switch that sits on it.
  void Apply();
};

}  // namespace slammed
