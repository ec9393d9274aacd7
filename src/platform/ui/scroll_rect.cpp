// ScrollRect: drag, inertia, clamping and scrollbar linking.
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace slammed {

// Places a content rectangle inside a viewport and keeps the position, the linked scrollbars and
// the glide velocity in step. Positions become the content's lower-left corner in viewport
// coordinates, are adjusted there, and are turned back into an anchored position. Drags go through
// SetContentAnchoredPosition, which clamps and rewrites the scrollbars at once, while a moved
// scrollbar writes the position itself from its listener. Update then runs once a frame to glide
// or to measure the drag speed, and reports the frame's movement as one event.
Vec2 ScrollRect::ViewportSize() const {
  if (RectTransform* v = viewport.get()) return v->size;
  if (auto* own = GetComponent<RectTransform>()) return own->size;
  return {};
}

// The corner lies at 0 or below when the content covers the viewport, hence the minus sign:
// content 300 wide in a viewport of 100 has 200 of room, and a corner at -50 gives 0.25. An axis
// without room reports 0.
Vec2 ScrollRect::NormalizedPosition() const {
  RectTransform* c = content.get();
  if (!c) return {};
  Vec2 vs = ViewportSize();
  Vec2 min = c->MinInParent(vs);
  Vec2 room = c->size - vs;
  return {room.x > 0 ? -min.x / room.x : 0.0f, room.y > 0 ? -min.y / room.y : 0.0f};
}

// Inverse of NormalizedPosition: with 200 of room, 0.25 puts the corner at -50. An axis without
// room keeps its place, and a NaN on either axis drops the whole call.
void ScrollRect::SetNormalizedPosition(Vec2 p) {
  RectTransform* c = content.get();
  if (!c || std::isnan(p.x) || std::isnan(p.y)) return;
  Vec2 vs = ViewportSize();
  Vec2 min = c->MinInParent(vs);
  Vec2 room = c->size - vs;
  if (room.x > 0) min.x = -p.x * room.x;
  if (room.y > 0) min.y = -p.y * room.y;
  SetContentAnchoredPosition(c->AnchoredPositionForMin(min, vs));
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, NormalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({NormalizedPosition().x, y}); }

Vec2 ScrollRect::ClampPosition(Vec2 p) const {
  RectTransform* c = content.get();
  if (!c || movementType != Movement::Clamped) return p;
  Vec2 vs = ViewportSize();
  // Where the corner would be if the content stood at p: the present corner shifted by the
  // requested move.
  Vec2 min = c->MinInParent(vs) + (p - c->anchoredPosition);
  Vec2 slack = vs - c->size;  // negative when the content is larger
  // Positions in range are returned untouched, so rounding never reads as hitting an edge.
  auto axis = [](float& pos, float lower, float lo, float hi) {
    if (lower < lo) pos += lo - lower;
    else if (lower > hi) pos -= lower - hi;
  };
  // Content 300 in a viewport of 100 has slack -200, so its corner may lie in -200..0; content of
  // 60 has slack 40 and may lie in 0..40.
  axis(p.x, min.x, std::min(0.0f, slack.x), std::max(0.0f, slack.x));
  axis(p.y, min.y, std::min(0.0f, slack.y), std::max(0.0f, slack.y));
  return p;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  RectTransform* c = content.get();
  if (!c || std::isnan(p.x) || std::isnan(p.y)) return;
  c->anchoredPosition = ClampPosition(p);
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  RectTransform* c = content.get();
  if (!c) return;
  Vec2 vs = ViewportSize();
  Vec2 n = NormalizedPosition();
  if (Scrollbar* h = horizontalScrollbar.get()) {
    h->size = c->size.x > 0 ? std::clamp(vs.x / c->size.x, 0.0f, 1.0f) : 1.0f;
    // Without notification, because the listener from HookScrollbars would otherwise move the
    // content in response.
    h->SetValueWithoutNotify(n.x);
  }
  if (Scrollbar* v = verticalScrollbar.get()) {
    v->size = c->size.y > 0 ? std::clamp(vs.y / c->size.y, 0.0f, 1.0f) : 1.0f;
    v->SetValueWithoutNotify(n.y);
  }
  syncedPosition_ = c->anchoredPosition;
  hasSynced_ = true;
}

// A scrollbar moved by the player or by code moves the content; the scrollbar keeps the value it
// was given.
void ScrollRect::HookScrollbars() {
  // The listener is held by the scrollbar and may outlive this component, so it captures a
  // reference it can test, not `this`.
  Ref<ScrollRect> self(this);
  auto hook = [&](Scrollbar* sb, Scrollbar*& hooked, bool isHorizontal) {
    if (!sb || sb == hooked) return;
    hooked = sb;
    sb->onValueChanged.AddListener([self, sb, isHorizontal](float v) {
      ScrollRect* s = self.get();
      if (!s) return;
      Scrollbar* linked = isHorizontal ? s->horizontalScrollbar.get() : s->verticalScrollbar.get();
      RectTransform* c = s->content.get();
      // A scrollbar that has since been unlinked still has its listener, which must no longer move
      // the content.
      if (linked != sb || !c) return;
      Vec2 vs = s->ViewportSize();
      Vec2 min = c->MinInParent(vs);
      Vec2 room = c->size - vs;
      if (isHorizontal && room.x > 0) min.x = -v * room.x;
      if (!isHorizontal && room.y > 0) min.y = -v * room.y;
      c->anchoredPosition = s->ClampPosition(c->AnchoredPositionForMin(min, vs));
      // Marks the position as already shown, so the next Update leaves the scrollbar's value
      // alone.
      s->syncedPosition_ = c->anchoredPosition;
      s->hasSynced_ = true;
    });
  };
  hook(horizontalScrollbar.get(), hookedH_, true);
  hook(verticalScrollbar.get(), hookedV_, false);
}

void ScrollRect::Start() {
  HookScrollbars();
  if (RectTransform* c = content.get()) {
    prevPosition_ = c->anchoredPosition;
    hasPrev_ = true;
  }
  UpdateScrollbars();
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!c) return;
  dragging_ = true;
  velocity_ = {};
  pointerStart_ = e.position;
  contentStart_ = c->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!dragging_ || !c) return;
  // Measured from the start of the drag, not summed from deltas: a pointer dragged 50 past an edge
  // must come back those 50 before the content leaves it.
  Vec2 p = contentStart_ + (e.position - pointerStart_);
  if (!horizontal) p.x = c->anchoredPosition.x;
  if (!vertical) p.y = c->anchoredPosition.y;
  SetContentAnchoredPosition(p);
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

// Runs on unscaled time, as the player's finger does.
void ScrollRect::Update() {
  // Repeated each frame to pick up scrollbars linked after Start.
  HookScrollbars();
  RectTransform* c = content.get();
  if (!c) return;
  float dt = static_cast<float>(world().UnscaledDeltaTime());
  Vec2 pos = c->anchoredPosition;
  if (!dragging_) {
    if (dt > 0 && !(velocity_ == Vec2{})) {
      float* v[2] = {&velocity_.x, &velocity_.y};
      float* p[2] = {&pos.x, &pos.y};
      // At rate 0.135, a speed of 1000 falls to about 367 after half a second, since the factor is
      // 0.135 to the power 0.5.
      for (int axis = 0; axis < 2; ++axis) {
        if (!inertia) {
          *v[axis] = 0;
          continue;
        }
        *v[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(*v[axis]) < 1) *v[axis] = 0;
        *p[axis] += *v[axis] * dt;
      }
    }
    // Runs even at rest, so a resized viewport or a directly written position is brought back in
    // range.
    Vec2 clamped = ClampPosition(pos);
    // Hitting an edge ends the glide along that axis.
    if (clamped.x != pos.x) velocity_.x = 0;
    if (clamped.y != pos.y) velocity_.y = 0;
    pos = clamped;
    c->anchoredPosition = pos;
  } else if (inertia && dt > 0 && hasPrev_) {
    Vec2 measured = (pos - prevPosition_) * (1 / dt);
    // The weight grows with the frame time: 1/6 at 60 frames per second, 1 from a tenth of a
    // second up. A finger that rests before release therefore drains the speed.
    velocity_ = Vec2::Lerp(velocity_, measured, std::min(dt * 10, 1.0f));
  }
  if (!hasSynced_ || !(pos == syncedPosition_)) UpdateScrollbars();
  // Compared with the previous Update, so several moves within one frame raise a single event.
  if (hasPrev_ && !(pos == prevPosition_)) onValueChanged.Invoke(this, NormalizedPosition());
  prevPosition_ = pos;
  hasPrev_ = true;
}

}  // namespace slammed
