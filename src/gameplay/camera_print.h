// CameraPrint: photo mode, which clears the driving (or on-foot) interface and the banner for a clean picture.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

// One per map scene. Both interface sets share one flag, so toggling the driving set and then
// the on-foot set leaves the flag as it started. Unset objects are skipped.
class CameraPrint : public Component {
 public:
  // The driving interface set.
  struct Carro {
    Ref<GameObject> dashboard;
    Ref<GameObject> controllerButtons;
    Ref<GameObject> bntPrint;
    Ref<GameObject> bntLogo;
    Ref<GameObject> canvasGeral;
    Ref<GameObject> canvasLocaisMapa;
  };
  // The on-foot interface set.
  struct Player {
    Ref<GameObject> canvasGeral;
    Ref<GameObject> canvasLocaisMapa;
    Ref<GameObject> bntPrint;
    Ref<GameObject> bntLogo;
    Ref<GameObject> cams;
    Ref<GameObject> jumpButtom;
    Ref<GameObject> joystickRegion;
  };

  static CameraPrint* Instance();

  // Hidden: the set's objects and the banner go, the logo mark shows; shown: the reverse.
  void EsconderMostrarUI();
  void EsconderMostrarUIPlayer();
  // Hide or show the driving set's dashboard, controls, photo button and both canvases; the logo
  // mark and the photo-mode flag stay as they are.
  void DesativarBotoesAoEntrarNoCarro();
  void AtivarBotoesAoEntrar();

  // True while the interface is hidden.
  bool EscondendoUI() const { return esconderUI; }

  Carro carro;
  Player player;

 private:
  // Flips the flag and the banner; returns whether the interface is visible now.
  bool Alternar();

  bool esconderUI = false;
};

}  // namespace slammed
