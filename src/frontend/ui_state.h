// The window's own input state, kept as a service of the world it plays: the gesture under way,
// the text field being edited, and where the pointer is (for hover and press highlights).
#pragma once

#include <memory>
#include <string>

#include "platform/ads/ad_network.h"
#include "platform/core/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"

namespace slammed::frontend {

struct UiInputState {
  // The gesture from a press to its release.
  Ref<GameObject> pressed;           // the object the press landed on
  std::unique_ptr<PointerDrag> drag;  // the engine's drag, once the pointer moved (or at once for press handlers)
  Vec2 pressAt{};                    // canvas point of the press
  bool moved = false;                // moved past the tap distance
  bool active = false;

  // Hover: the canvas point of the last pointer event, while it is on the window.
  Vec2 pointer{};
  bool pointerKnown = false;

  // The text field being edited and its text so far; the field gets it when the edit ends.
  Ref<InputField> editing;
  std::string editText;
};

// The ad network serving `world`, or nullptr.
inline AdNetwork* AdsOf(const World& world) { return world.FindService<AdNetwork>(); }

// Whether a full-screen ad (or anything else covering the screen) takes every input.
inline bool ScreenTaken(const World& world) {
  AdNetwork* ads = AdsOf(world);
  return (ads && ads->FullScreen() != AdFormat::None) || ScreenCovered(world);
}

}  // namespace slammed::frontend
