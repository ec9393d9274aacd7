// The cross-promotion panel switchers: show the Android panel of the maker's other games, hide the iOS one.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace slammed {

class MostrarBannersNosso : public Component {
 public:
  void Start() override;

  Ref<GameObject> jogosAndroid;
  Ref<GameObject> jogosIOS;
};

class MostrarNossosJogos : public Component {
 public:
  void Start() override;

  Ref<GameObject> jogosAndroid;
  Ref<GameObject> jogosIOS;
};

}  // namespace slammed
