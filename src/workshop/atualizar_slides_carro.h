// AtualizarSlidesCarro: puts the current car's stored stance values onto the workshop's sliders.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/widgets.h"

namespace slammed {

class SaveController;

// Each switch syncs one group of sliders. Setting a slider notifies its listeners when the value
// changes, so the bound workshop handler applies the stored value again and stores it back.
// Sliders that are not set are skipped.
class AtualizarSlidesCarro : public Component {
 public:
  struct Suspencao {
    Ref<Slider> suspFrente;
    Ref<Slider> suspTras;
  };
  struct Cambagem {
    Ref<Slider> cambagemFrente;
    Ref<Slider> cambagemTras;
  };
  struct TamanhoAroCarro {
    Ref<Slider> tamanhoAroCarro;
  };
  struct PosRodaCarro {
    Ref<Slider> rodaFrente;
    Ref<Slider> rodaTras;
  };
  struct TalaRoda {
    Ref<Slider> talaRoda;
  };

  // Reads each value under the current car's number (looked up afresh for every value) from the
  // float family of the save controller. Throws GameError without a current car or save controller.
  void AtualizarSlides();
  // While its panel is shown, every synced slider follows the stored value of the car it acts
  // on, without notifying: a slider never shows another car's value or a stale one, and showing
  // stores nothing. Quiet when there is no car or save controller.
  void Update() override;

  bool suspencao_bool = false;
  bool cambagem_bool = false;
  bool tamanhoAroCarro_bool = false;
  bool posRoda = false;  // also syncs the rim-width slider, which has no switch of its own
  Suspencao suspencao;
  Cambagem cambagem;
  TamanhoAroCarro tamanhoAroCarro;
  PosRodaCarro posRodaCarro;
  TalaRoda talaRoda;

 private:
  // Calls fn(slider, part code) for every slider the switches sync, in the order AtualizarSlides
  // takes them.
  template <class Fn>
  void ForEachSynced(const SaveController& s, Fn&& fn) const;
};

}  // namespace slammed
