// LensFlareGiroFlex: a light-bar flare whose brightness follows its distance to the main camera.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"

namespace slammed {

// At most refreshRate times a second: brightness = ((4 / d) * flareBrightness * 0.99) / 3, d the
// distance to the camera (1.98 / d with the defaults). The camera is the vehicle registry's active
// main camera whenever the one held is unset or named differently.
class LensFlareGiroFlex : public Component {
 public:
  void Update() override;

  Ref<Camera> mainCamera;
  int refreshRate = 30;
  float refreshTimer = 0;
  Ref<LensFlare> lensFlare;
  float flareBrightness = 1.5f;
  float finalFlareBrightness = 0;
};

}  // namespace slammed
