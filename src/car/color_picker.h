// ColorPicker: the workshop's colour picker bound to the live car: loads, applies and stores the colour it edits.
#pragma once

#include "platform/engine/ref.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/widgets.h"

namespace slammed {

// With `carro` set, the picker edits the current car (Carro::Instance()): it loads the target
// colours when enabled and at start, and on every change applies each target whose flag is set
// and stores it at once through the save controller. Without `carro` it only notifies its
// listeners.
class ColorPicker : public ColorPickerWidget {
 public:
  bool carro = false;  // master switch: this picker edits the live car
  bool corCarro = false;
  bool corRoda = false;
  bool corVidro = false;
  bool corNeon = false;
  bool corFarolCarro = false;
  // No behaviour is attached to these.
  bool carretinha = false;
  bool corLedSom = false;
  bool corCarretinha = false;
  bool corRodaCarretinha = false;
  bool corLedSomCarretinha = false;

  Ref<Slider> metalico;   // metalness slider of the body or wheel picker
  Ref<Slider> brilho;     // smoothness slider of the body or wheel picker
  Ref<Slider> alfaVidro;  // not used by the binding

 protected:
  void LoadBoundColor() override;
  void ColorChanged() override;
};

}  // namespace slammed
