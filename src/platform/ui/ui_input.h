// Player input on widgets by object path: the taps, drags, slider moves and typing that the
// console front end and the tests deliver, exactly as a touch screen would.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/core/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/world.h"
#include "platform/ui/pointer.h"

namespace slammed {

// No object at the path, or no widget of the needed kind on it.
// The nearest object from `start` up whose active, enabled components include a handler H.
template <class H>
GameObject* NearestWith(GameObject* start) {
  for (GameObject* o = start; o; o = o->Parent())
    for (auto& c : o->Components())
      if (c->IsActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
  return nullptr;
}

class UiInputError : public GameError {
 public:
  using GameError::GameError;
};

// The object at a "/"-separated path, searched in the loaded scenes from the active one back,
// then the persistent scene. Throws UiInputError when there is none.
GameObject& FindUiObject(World& world, std::string_view path);

// Whether something covers the whole screen (World::Input().screenCover): then no input below
// reaches any widget, whichever front end delivers it.
bool ScreenCovered(const World& world);

// Each returns whether the widget took the input: false when the screen is covered, the object
// is hidden or the widget is not interactable, so nothing happened. They deliver at once, between frames; the effects
// that frames carry (a scroll view's inertia) come with the next World::Step.

// A press and release on the object: press handlers get down and up, then every click handler
// of the nearest object (itself, then up its parents) that has one. Buttons fire onClick, toggles
// flip. Returns whether a click or press handler took it.
bool Tap(World& world, std::string_view path);
// Moves the slider on the object to `value` as a player's drag would (clamped; notifies on change).
bool SetSlider(World& world, std::string_view path, float value);
bool SetScrollbar(World& world, std::string_view path, float value);
// Switches the toggle to `on` (as taps would; notifies on change).
bool SetToggle(World& world, std::string_view path, bool on);
// Replaces the input field's text with `text`, then ends the edit (onValueChanged on change,
// then onEndEdit).
bool TypeText(World& world, std::string_view path, const std::string& text);

// A drag (or a hold, when it never moves) on one object, driven step by step. The pointer counts
// as held (World::Input()) from construction to End; press handlers get down then and up at End.
// Drag handlers are those of the nearest object, from the target up, that has an active one;
// without one only the press is delivered. On a covered screen nothing is delivered and the
// pointer does not count as held. Not for use inside a frame (Drag steps the world).
class PointerDrag {
 public:
  // Presses at `from` and delivers the drag's beginning at the world's current time.
  PointerDrag(World& world, std::string_view path, Vec2 from);
  ~PointerDrag();  // ends the drag where the pointer is, when End was not called
  PointerDrag(const PointerDrag&) = delete;
  PointerDrag& operator=(const PointerDrag&) = delete;

  bool Active() const { return active_; }
  // Whether an object with a drag handler took the gesture.
  bool HasHandler() const { return static_cast<bool>(target_); }
  // Delivers a movement to `to` (skipped when the pointer does not move).
  void MoveTo(Vec2 to);
  // Delivers the drag's end at the current pointer position and releases the pointer.
  void End();

 private:
  PointerEvent MakeEvent(Vec2 at) const;
  World* world_;
  Ref<GameObject> target_;  // the object whose drag handlers receive the gesture
  Ref<GameObject> pressed_;  // the object whose press handlers got the press
  Vec2 press_{};
  Vec2 at_{};
  bool active_ = false;
  bool holding_ = false;  // the press reached the game (the screen was not covered)
};

// A whole drag from `from` to `to` lasting `seconds` of game time, stepping the world: the drag
// begins now; each of the n = max(1, round(seconds × fps)) frames of 1/fps is stepped and then
// the pointer moves by 1/n of the way; the drag ends after the last frame, at `to`. Returns
// whether any drag handler received it. The world is not stepped after the end.
bool Drag(World& world, std::string_view path, Vec2 from, Vec2 to, double seconds, double fps = 60);

}  // namespace slammed
