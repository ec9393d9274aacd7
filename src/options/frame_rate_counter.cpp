// The frame-rate counter behind the options screen's frame-rate display.
#include "options/frame_rate_counter.h"

#include <cmath>
#include <string>

#include "platform/engine/world.h"
#include "platform/ui/widgets.h"

namespace slammed {

void FrameRateCounter::Awake() { world().Display().targetFrameRate = 60; }

void FrameRateCounter::Start() {
  frames_ = 0;
  elapsed_ = 0;
}

void FrameRateCounter::Update() {
  ++frames_;
  elapsed_ += world().UnscaledDeltaTime();
  // The tolerance keeps a sum of equal frame times that lands a rounding step short of the
  // interval (30 frames of 1/60 s) from waiting one frame more.
  if (elapsed_ <= 0 || elapsed_ < updateInterval - 1e-9) return;
  // Capped so that a scene's zero interval over a tiny frame time still gives a number.
  const long fps = std::lround(std::fmin(frames_ / elapsed_, 1e9));
  if (Text* t = fpsText.get()) t->SetText(std::to_string(fps) + " fps");
  frames_ = 0;
  elapsed_ = 0;
}

}  // namespace slammed
