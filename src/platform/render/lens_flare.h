// LensFlare: a flare drawn over a light (the police light bar); colour, brightness, enabled flag.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

void RegisterRenderTypes();

class LensFlare : public Component {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float Brightness() const { return brightness_; }
  void SetBrightness(float v) { brightness_ = v; }
  float FadeSpeed() const { return fadeSpeed_; }
  void SetFadeSpeed(float v) { fadeSpeed_ = v; }
  // Which flare image set the back end draws (a resource name; scene field "flare").
  const std::string& Flare() const { return flare_; }
  void SetFlare(std::string name) { flare_ = std::move(name); }

 private:
  friend void RegisterRenderTypes();
  Color color_ = Color::White();
  float brightness_ = 1;
  float fadeSpeed_ = 3;
  std::string flare_;
};

}  // namespace slammed
