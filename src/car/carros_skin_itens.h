// CarrosSkinItens: the companion of a car resource with a skin item (the police light bar).
#pragma once

#include "platform/anim/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"

namespace slammed {

class CarrosSkinItens : public Component {
 public:
  // Item 0 hides the skin item, item 2 shows it; any other item does nothing.
  void AtivarItens(int item);
  // Fires the light bar of the current car (Carro::Instance()), not of the car carrying this.
  void GiroFlex();
  Ref<Animator> AnimatorReturn() const { return animatorSkinItem; }

  Ref<GameObject> skinItem;
  Ref<Animator> animatorSkinItem;
  bool policia = false;  // marks a police skin item; nothing reads it
};

}  // namespace slammed
