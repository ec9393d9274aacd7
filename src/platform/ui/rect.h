// RectTransform: the layout rectangle of a user-interface object, in pixels.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"

namespace slammed {

// A rectangle placed by a point anchor in its parent's rectangle. The pivot is the point of the
// rectangle (0..1 on each axis, (0.5, 0.5) its centre) that sits at anchor point + anchoredPosition.
// The UI is laid out at one pixel per unit; a front end scales the whole canvas when it draws.
class RectTransform : public Component {
 public:
  Vec2 anchoredPosition{};
  Vec2 size{};                     // width and height in pixels
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchor{0.5f, 0.5f};         // point of the parent's rectangle, 0..1 on each axis

  float Width() const { return size.x; }
  float Height() const { return size.y; }

  // Lower-left corner of this rectangle in the coordinates of a parent rectangle of `parentSize`
  // whose lower-left corner is the origin.
  Vec2 MinInParent(Vec2 parentSize) const {
    return {anchor.x * parentSize.x + anchoredPosition.x - pivot.x * size.x,
            anchor.y * parentSize.y + anchoredPosition.y - pivot.y * size.y};
  }
  // The anchored position that puts the lower-left corner at `min` in such a parent.
  Vec2 AnchoredPositionForMin(Vec2 min, Vec2 parentSize) const {
    return {min.x - anchor.x * parentSize.x + pivot.x * size.x,
            min.y - anchor.y * parentSize.y + pivot.y * size.y};
  }
};

}  // namespace slammed
