// PanelSwitch: hides then shows the objects its scene lists name.
#include "platform/ui/panel_switch.h"

namespace slammed {

void PanelSwitch::Apply() {
  // Copies: hiding may disable this very component's object; the lists stay as they are.
  auto hideList = hide;
  auto showList = show;
  for (auto& o : hideList)
    if (GameObject* g = o.get()) g->SetActive(false);
  for (auto& o : showList)
    if (GameObject* g = o.get()) g->SetActive(true);
}

}  // namespace slammed
