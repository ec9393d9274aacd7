// Pointer events and the handler interfaces that widgets and game components implement.
#pragma once

#include "platform/core/math.h"

namespace slammed {

// One pointer event. Positions are screen pixels (origin lower left, one pixel per UI unit);
// time is the world's unscaled time when the event was delivered.
struct PointerEvent {
  Vec2 position{};       // where the pointer is now
  Vec2 pressPosition{};  // where the press (and so the drag) began
  Vec2 delta{};          // movement since the previous event of this gesture
  double time = 0;
};

// Receives the drags that land on its object. Every active and enabled component of the object
// that implements this receives each notification, in component order. A drag on an object
// without a handler goes to the nearest ancestor that has one.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent& /*e*/) {}
  virtual void OnDrag(const PointerEvent& /*e*/) {}
  virtual void OnEndDrag(const PointerEvent& /*e*/) {}
};

// Receives the press and the release of the pointer on its object (a tap, or the start and end of
// a drag or hold), with the same routing.
class PressHandler {
 public:
  virtual ~PressHandler() = default;
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  virtual void OnPointerUp(const PointerEvent& /*e*/) {}
};

// Receives taps (press and release without a drag) on its object, with the same routing.
class ClickHandler {
 public:
  virtual ~ClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& e) = 0;
};

}  // namespace slammed
