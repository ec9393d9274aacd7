// ScrollRect: a viewport over a larger content rectangle, moved by drags, with inertia.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect.h"
#include "platform/ui/widgets.h"

namespace slammed {

// Geometry: the content's RectTransform is placed in the viewport's rectangle (its anchor is a
// point of the viewport). A drag moves the content by the pointer's movement along the enabled
// axes. After the drag the content keeps its velocity, multiplied by decelerationRate every
// second of unscaled time and stopped below one pixel per second. Clamped movement keeps the
// viewport inside the content (or the content inside the viewport when it is smaller).
//
// Normalized positions run 0..1: horizontally 0 shows the content's left edge, 1 its right edge;
// vertically 0 shows its bottom, 1 its top. Linked scrollbars follow the content (without
// notifying) and move it when their own value changes.
class ScrollRect : public Component, public DragHandler {
 public:
  enum class Movement { Unrestricted, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // when empty, the RectTransform of this object
  bool horizontal = true;
  bool vertical = true;
  Movement movementType = Movement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  // Fires once per frame in which the content moved, with the normalized position.
  Event<Vec2> onValueChanged;

  Vec2 Velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool Dragging() const { return dragging_; }

  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);

  // Size of the viewport rectangle (zero when there is none).
  Vec2 ViewportSize() const;
  // Moves the content (clamped when so set) and updates the linked scrollbars at once.
  void SetContentAnchoredPosition(Vec2 p);

  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

  void Start() override;
  void Update() override;

 private:
  Vec2 ClampPosition(Vec2 p) const;
  void UpdateScrollbars();
  void HookScrollbars();

  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 pointerStart_{};
  Vec2 contentStart_{};
  Vec2 prevPosition_{};
  bool hasPrev_ = false;
  // The content position the scrollbars show; they are only rewritten when the content leaves
  // it, so a value a scrollbar was given is not replaced by its rounded round trip.
  Vec2 syncedPosition_{};
  bool hasSynced_ = false;
  Scrollbar* hookedH_ = nullptr;
  Scrollbar* hookedV_ = nullptr;
};

}  // namespace slammed
