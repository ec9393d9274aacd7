// AudioListener: the ears of the scene; the mixer back end hears from the active listener's
// position.
#pragma once

#include "platform/engine/component.h"

namespace slammed {

void RegisterAudioTypes();

class AudioListener : public Component {
 public:
  // The first enabled listener on an active object of the current world's loaded scenes, or
  // nullptr.
  static AudioListener* Active();
};

}  // namespace slammed
