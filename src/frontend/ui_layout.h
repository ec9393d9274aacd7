// Where the widgets are: layout rectangles in canvas units, the canvas fitted to a window, and
// which object a point lands on.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace slammed {
class BannerView;
}

namespace slammed::frontend {

// The canvas the scenes are laid out on: one unit per pixel of a 1280 x 720 screen, origin
// lower left, y up (the engine's pointer positions use the same space).
inline constexpr Vec2 kCanvasSize{1280, 720};

struct LayoutRect {
  Vec2 min{};
  Vec2 size{};

  Vec2 Max() const { return min + size; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  // The overlap of two rectangles (zero size when they do not meet).
  LayoutRect Intersect(const LayoutRect& o) const;
};

// The canvas scaled uniformly to fit the window and centred in it.
struct UiView {
  float scale = 1;
  Vec2 origin{};  // window position of the canvas's top-left corner
  float windowWidth = 0, windowHeight = 0;

  // A window pixel (origin top left, y down) from a canvas point, and back.
  Vec2 ToWindow(Vec2 canvas) const { return {origin.x + canvas.x * scale, origin.y + (kCanvasSize.y - canvas.y) * scale}; }
  Vec2 ToCanvas(Vec2 window) const {
    return {(window.x - origin.x) / scale, kCanvasSize.y - (window.y - origin.y) / scale};
  }
};

// A degenerate window (zero, negative or not a number) gives scale 0 and a view that draws nothing.
UiView ViewForWindow(float windowWidth, float windowHeight);

// Where a banner ad is drawn: its size in density-independent pixels at one and a half canvas
// units each (a phone held sideways is 400 to 500 of them tall), centred at the top or bottom.
LayoutRect BannerRect(const BannerView& banner);

// One visible user-interface object in drawing order: its rectangle and the clip rectangle of the
// scroll views around it.
struct UiNode {
  GameObject* object;
  LayoutRect rect;
  LayoutRect clip;
};

// Every active object of the loaded scenes that lies on the canvas (has a RectTransform, or an
// ancestor with one), parents before children, scene order within a parent.
std::vector<UiNode> VisibleUiNodes(const World& world);

// The layout rectangle of an object, when it lies on the canvas.
bool LayoutRectOf(const GameObject& object, LayoutRect& out);

// Whether the object takes the pointer: it carries an active press, drag or click handler, or
// an input field.
bool TakesPointer(const GameObject& object);

// The topmost object under a canvas point that takes the pointer, or nullptr. Pictures and labels
// do not catch the pointer; a control shown over another wins.
GameObject* HitTest(const World& world, Vec2 canvasPoint);
GameObject* HitTest(const std::vector<UiNode>& nodes, Vec2 canvasPoint);

}  // namespace slammed::frontend
