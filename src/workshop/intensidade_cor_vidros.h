// IntensidadeCorVidros: the glass-tint slider; its value is the alpha of the current car's glass colour.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/ui/widgets.h"

namespace slammed {

// The slider changes how strong the tint is, never its hue (the glass colour picker picks the hue).
class IntensidadeCorVidros : public Component {
 public:
  // The scene's glass-tint component (cached; found again once destroyed), or nullptr.
  static IntensidadeCorVidros* Instance();

  // Show the current car's tint strength (as its start-up loaded it, or as changed since) on the
  // slider without notifying, from the start on and whenever it differs: the slider never shows
  // another car's strength, and showing stores nothing.
  void Start() override;
  void Update() override;
  // Bound to the slider's value change: the car's glass colour takes the slider's value as its
  // alpha, is re-applied, and is stored whole; the strength is stored on its own as well.
  void AtualizarValor();

  Ref<Slider> slider;
  Color cor;        // the last glass colour built from the slider
  float valor = 0;  // the last slider value
};

}  // namespace slammed
