// FrameRateCounter: writes the measured frame rate ("60 fps") into a text widget twice a second.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Text;

class FrameRateCounter : public Component {
 public:
  // The counter is what the frame-rate display is for, so it asks the engine for 60 frames a second.
  void Awake() override;
  void Start() override;
  // Counts the frame and, once `updateInterval` of real time has passed, writes frames over
  // elapsed real time, rounded to the nearest whole number, then counts afresh.
  void Update() override;

  Ref<Text> fpsText;
  double updateInterval = 0.5;  // seconds of real time

 private:
  int frames_ = 0;
  double elapsed_ = 0;
};

}  // namespace slammed
