// Layout rectangles from the RectTransforms, the canvas-to-window fit and the pointer's hit test.
#include "frontend/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ad_network.h"
#include "platform/engine/scene.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/widgets.h"

namespace slammed::frontend {

// Works out where each object sits on the canvas and which one a point reaches. VisibleUiNodes
// walks the loaded scenes through Collect, which places each active object inside its parent's
// rectangle and narrows the clip under scroll views. HitTest reads that list backwards.
// LayoutRectOf finds one object's rectangle by going down its ancestor chain instead, and ClipFor
// uses it for viewports. ViewForWindow supplies the scale and origin that turn window pixels into
// these canvas units.
LayoutRect LayoutRect::Intersect(const LayoutRect& o) const {
  Vec2 lo{std::max(min.x, o.min.x), std::max(min.y, o.min.y)};
  Vec2 hi{std::min(Max().x, o.Max().x), std::min(Max().y, o.Max().y)};
  return {lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
}

LayoutRect BannerRect(const BannerView& b) {
  // A 320 x 50 banner becomes 480 x 75 canvas units, so its left edge is at (1280 - 480) / 2 =
  // 400. At the top its lower edge is at 720 - 75 = 645, because y grows upwards.
  const Vec2 size{static_cast<float>(b.Size().width) * 1.5f, static_cast<float>(b.Size().height) * 1.5f};
  const float y = b.Position() == AdPosition::Top ? kCanvasSize.y - size.y : 0;
  return {{(kCanvasSize.x - size.x) / 2, y}, size};
}

UiView ViewForWindow(float windowWidth, float windowHeight) {
  UiView v;
  // The negated comparisons also catch NaN, which fails every comparison. Callers must test the
  // scale before ToCanvas, which divides by it.
  if (!(windowWidth > 0) || !(windowHeight > 0) || !std::isfinite(windowWidth) || !std::isfinite(windowHeight)) {
    v.scale = 0;
    return v;
  }
  v.windowWidth = windowWidth;
  v.windowHeight = windowHeight;
  // The smaller ratio keeps the whole canvas visible. A 1920 x 1200 window gives min(1.5, 1.67) =
  // 1.5, and the spare 120 pixels of height become a 60-pixel margin above and below.
  v.scale = std::min(windowWidth / kCanvasSize.x, windowHeight / kCanvasSize.y);
  v.origin = {(windowWidth - kCanvasSize.x * v.scale) / 2, (windowHeight - kCanvasSize.y * v.scale) / 2};
  return v;
}

namespace {

const LayoutRect kCanvas{{0, 0}, kCanvasSize};

// The rectangle of `o` inside a parent rectangle: its own RectTransform places it; an object
// without one covers its parent's rectangle.
LayoutRect Place(const GameObject& o, const LayoutRect& parent) {
  auto* rt = o.GetComponent<RectTransform>();
  if (!rt) return parent;
  return {parent.min + rt->MinInParent(parent.size), rt->size};
}

// The clip a scroll view gives its content: its viewport's rectangle. Only the content is
// clipped; the view's other children (its arrows, its scrollbar) lie outside it on purpose.
LayoutRect ClipFor(const GameObject& o, const LayoutRect& rect, const LayoutRect& clip) {
  auto* scroll = o.GetComponent<ScrollRect>();
  // This rectangle stands when the viewport is unset, is the scroll view itself or is off the
  // canvas, since LayoutRectOf then leaves its output untouched.
  LayoutRect view = rect;
  if (RectTransform* v = scroll->viewport.get())
    if (&v->gameObject() != &o) LayoutRectOf(v->gameObject(), view);
  return clip.Intersect(view);
}

// Whether `child` is the scroll view's content or holds it.
bool HoldsContent(const ScrollRect& scroll, const GameObject& child) {
  RectTransform* content = scroll.content.get();
  for (const GameObject* o = content ? &content->gameObject() : nullptr; o; o = o->Parent())
    if (o == &child) return true;
  return false;
}

void Collect(GameObject& o, bool onCanvas, const LayoutRect& parent, const LayoutRect& clip, std::vector<UiNode>& out) {
  // An inactive object hides its whole subtree.
  if (!o.ActiveSelf()) return;
  bool here = onCanvas || o.GetComponent<RectTransform>() != nullptr;
  LayoutRect rect = here ? Place(o, parent) : parent;
  if (here) out.push_back({&o, rect, clip});
  auto* scroll = here ? o.GetComponent<ScrollRect>() : nullptr;
  // A disabled scroll view still lays out its children but no longer clips them.
  if (scroll && !scroll->IsActiveAndEnabled()) scroll = nullptr;
  for (auto& child : o.Children()) {
    bool clipped = scroll && HoldsContent(*scroll, *child);
    Collect(*child, here, rect, clipped ? ClipFor(o, rect, clip) : clip, out);
  }
}

}  // namespace

std::vector<UiNode> VisibleUiNodes(const World& world) {
  std::vector<UiNode> out;
  for (Scene* s : world.LoadedScenes())
    for (auto& root : s->Roots()) Collect(*root, false, kCanvas, kCanvas, out);
  return out;
}

bool LayoutRectOf(const GameObject& object, LayoutRect& out) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o; o = o->Parent()) chain.push_back(o);
  LayoutRect rect = kCanvas;
  bool onCanvas = false;
  // Runs from the root down, because each rectangle needs its parent's. Active state is not
  // checked, so hidden objects get a rectangle too.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    onCanvas = onCanvas || (*it)->GetComponent<RectTransform>() != nullptr;
    if (onCanvas) rect = Place(**it, rect);
  }
  if (onCanvas) out = rect;
  return onCanvas;
}

bool TakesPointer(const GameObject& object) {
  for (auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    Component* p = c.get();
    if (dynamic_cast<PressHandler*>(p) || dynamic_cast<DragHandler*>(p) || dynamic_cast<ClickHandler*>(p) ||
        dynamic_cast<InputField*>(p))
      return true;
  }
  return false;
}

GameObject* HitTest(const std::vector<UiNode>& nodes, Vec2 p) {
  // Later nodes are drawn over earlier ones, so the first match from the end is the topmost.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    if (it->clip.Contains(p) && it->rect.Contains(p) && TakesPointer(*it->object)) return it->object;
  return nullptr;
}

GameObject* HitTest(const World& world, Vec2 p) { return HitTest(VisibleUiNodes(world), p); }

}  // namespace slammed::frontend
