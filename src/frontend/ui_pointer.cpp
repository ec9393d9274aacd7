// Pointer and keyboard input from the window, turned into the engine's taps, drags and typing.
#include <cmath>
#include <string>

#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "frontend/ui_state.h"
#include "platform/core/log.h"
#include "platform/core/utf8.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect.h"

namespace slammed::frontend {
namespace {

// How far (window pixels) a press may wander and still be a tap.
constexpr float kTapSlopPixels = 8;

UiInputState& StateOf(World& world) {
  if (auto* s = world.FindService<UiInputState>()) return *s;
  return world.EmplaceService<UiInputState>();
}

// The object's path, when the engine's path lookup finds this very object (a sibling of the
// same name earlier in the scene would take its input instead).
bool PathOf(World& world, GameObject& o, std::string& path) {
  path = o.Path();
  try {
    if (&FindUiObject(world, path) == &o) return true;
  } catch (const UiInputError&) {
  }
  Log::Error("ui: \"" + path + "\" is not the first object at its path; its input is not delivered");
  return false;
}

// The slider value under a canvas point: where a press on the track puts the handle.
float SliderValueAt(const Slider& s, const LayoutRect& r, Vec2 p) {
  float t = 0;
  switch (s.direction) {
    case SliderDirection::LeftToRight: t = r.size.x > 0 ? (p.x - r.min.x) / r.size.x : 0; break;
    case SliderDirection::RightToLeft: t = r.size.x > 0 ? 1 - (p.x - r.min.x) / r.size.x : 0; break;
    case SliderDirection::BottomToTop: t = r.size.y > 0 ? (p.y - r.min.y) / r.size.y : 0; break;
    case SliderDirection::TopToBottom: t = r.size.y > 0 ? 1 - (p.y - r.min.y) / r.size.y : 0; break;
  }
  t = std::fmin(1.0f, std::fmax(0.0f, t));
  return s.MinValue() + (s.MaxValue() - s.MinValue()) * t;
}

// The click of a tap whose press and release the drag already delivered: the click handlers of
// the nearest object that has one, each inside the world's error boundary, as a tap delivers them.
void DeliverClick(World& world, GameObject& target, Vec2 at) {
  GameObject* o = NearestWith<ClickHandler>(&target);
  if (!o) return;
  slammed::PointerEvent e;
  e.position = e.pressPosition = at;
  e.time = world.UnscaledTime();
  std::vector<Ref<Component>> comps;
  for (auto& c : o->Components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<ClickHandler*>(c))
      world.Guard("tap on \"" + o->Path() + "\"", [&] { h->OnPointerClick(e); });
  }
}

// Ends the gesture without a tap (the pointer left, or a full-screen ad came up).
void CancelGesture(UiInputState& s) {
  auto drag = std::move(s.drag);
  s.active = false;
  s.moved = false;
  s.pressed = {};
  if (drag) drag->End();
}

void CommitEdit(World& world, UiInputState& s) {
  Ref<InputField> field = s.editing;
  std::string text = std::move(s.editText);
  s.editing = {};
  s.editText.clear();
  if (!field || !field->IsInteractable()) return;
  std::string path;
  if (PathOf(world, field->gameObject(), path)) TypeText(world, path, text);
}

// Drops an edit whose field was hidden, disabled or destroyed meanwhile.
void DropStaleEdit(UiInputState& s) {
  if (s.editing && !s.editing->IsInteractable()) s.editing = {};
  if (!s.editing) s.editText.clear();
}

void Press(World& world, UiInputState& s, Vec2 p) {
  if (s.active) CancelGesture(s);
  GameObject* hit = HitTest(world, p);
  if (s.editing && (!hit || hit != &s.editing->gameObject())) {
    CommitEdit(world, s);
    hit = HitTest(world, p);  // the edit's handlers may have changed the screen
  }
  std::string path;
  if (!hit || !PathOf(world, *hit, path)) return;
  s.active = true;
  s.pressed = *hit;
  s.pressAt = p;
  s.moved = false;
  auto* slider = hit->GetComponent<Slider>();
  if (slider && slider->IsInteractable()) {
    LayoutRect r;
    if (LayoutRectOf(*hit, r)) SetSlider(world, path, SliderValueAt(*slider, r, p));
  }
  // Press handlers (a hold-to-rev pedal) and sliders take the gesture at once; anything else
  // waits to see whether it is a tap or a drag.
  if (s.pressed && (slider || NearestWith<PressHandler>(hit))) s.drag = std::make_unique<PointerDrag>(world, path, p);
}

void Move(World& world, UiInputState& s, Vec2 p, float scale) {
  if (!s.active) return;
  GameObject* target = s.pressed.get();
  if (!target) return CancelGesture(s);
  if (!s.moved) {
    Vec2 d = p - s.pressAt;
    s.moved = std::sqrt(d.x * d.x + d.y * d.y) * scale >= kTapSlopPixels;
    if (!s.moved) return;
  }
  if (!s.drag) {
    std::string path;
    if (!PathOf(world, *target, path)) return CancelGesture(s);
    s.drag = std::make_unique<PointerDrag>(world, path, s.pressAt);
  }
  s.drag->MoveTo(p);
}

void Release(World& world, UiInputState& s, Vec2 p) {
  if (!s.active) return;
  if (s.moved && s.drag) s.drag->MoveTo(p);
  bool tap = !s.moved;
  bool pressDelivered = s.drag != nullptr;
  Ref<GameObject> target = s.pressed;
  CancelGesture(s);  // ends the drag: release handlers run
  GameObject* o = target.get();
  if (!tap || !o || !o->ActiveInHierarchy()) return;
  if (auto* field = o->GetComponent<InputField>(); field && field->IsInteractable()) {
    if (s.editing.get() != field) {
      s.editing = *field;
      s.editText = field->GetText();
    }
    return;
  }
  if (pressDelivered) return DeliverClick(world, *o, s.pressAt);
  std::string path;
  if (PathOf(world, *o, path)) Tap(world, path);
}

}  // namespace

void HandlePointer(World& world, const PointerEvent& e, float windowWidth, float windowHeight) {
  UiView view = ViewForWindow(windowWidth, windowHeight);
  if (view.scale <= 0 || !std::isfinite(e.x) || !std::isfinite(e.y)) return;
  Vec2 p = view.ToCanvas({e.x, e.y});
  UiInputState& s = StateOf(world);
  s.pointer = p;
  s.pointerKnown = true;
  DropStaleEdit(s);
  // Nothing passes under a full-screen ad; a gesture it interrupts ends without a tap.
  if (ScreenTaken(world)) {
    if (s.active) CancelGesture(s);
    return;
  }
  switch (e.kind) {
    case PointerEvent::Down: Press(world, s, p); break;
    case PointerEvent::Move: Move(world, s, p, view.scale); break;
    case PointerEvent::Up: Release(world, s, p); break;
  }
}

bool PointerOnUi(const World& world, float x, float y, float windowWidth, float windowHeight) {
  if (ScreenTaken(world)) return true;
  UiView view = ViewForWindow(windowWidth, windowHeight);
  if (view.scale <= 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
  return HitTest(world, view.ToCanvas({x, y})) != nullptr;
}

void HandleText(World& world, std::string_view text) {
  auto* s = world.FindService<UiInputState>();
  if (!s || ScreenTaken(world)) return;
  DropStaleEdit(*s);
  if (!s->editing) return;
  const int limit = s->editing->characterLimit;
  std::size_t count = utf8::Count(s->editText);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = utf8::SequenceAt(text, i);
    if (n == 0) {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(text[i]);
    bool control = n == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      if (limit > 0 && count >= static_cast<std::size_t>(limit)) break;
      s->editText.append(text.substr(i, n));
      ++count;
    }
    i += n;
  }
}

void HandleKey(World& world, UiKey key) {
  // Keys go nowhere while a full-screen ad covers the field; the edit waits for it to close.
  auto* s = world.FindService<UiInputState>();
  if (!s || ScreenTaken(world)) return;
  DropStaleEdit(*s);
  if (!s->editing) return;
  switch (key) {
    case UiKey::Backspace: {
      std::string& t = s->editText;
      while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
      if (!t.empty()) t.pop_back();
      break;
    }
    case UiKey::Enter: CommitEdit(world, *s); break;
    case UiKey::Escape:
      s->editing = {};
      s->editText.clear();
      break;
  }
}

bool EditingText(const World& world) {
  auto* s = world.FindService<UiInputState>();
  return s && s->editing && s->editing->IsInteractable();
}

}  // namespace slammed::frontend
