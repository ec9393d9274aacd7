// IniciarAdmob: the scene's ad trigger: brings the ad service to life, shows the banner, serves ad buttons.
#pragma once

#include "platform/engine/component.h"

namespace slammed {

class IniciarAdmob : public Component {
 public:
  void Start() override;

  // Buttons.
  void MostrarVideo();
  void MostrarBanner();
  void DestruirBanner();
  void VideoPremiado();
};

}  // namespace slammed
