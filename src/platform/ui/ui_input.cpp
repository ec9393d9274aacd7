// Player input on widgets by object path, delivered as a touch screen would.
#include "platform/ui/ui_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"

namespace slammed {

namespace {

// Runs fn on every active handler H of `object`, each inside the world's error boundary. The
// component list is copied as references: a handler may add or destroy components.
template <class H, class Fn>
void Deliver(World& world, GameObject& object, std::string_view what, Fn fn) {
  std::vector<Ref<Component>> comps;
  for (auto& c : object.Components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c))
      world.Guard([&] { return std::string(what) + " on \"" + object.Path() + "\""; }, [&] { fn(*h); });
  }
}

// Looks only on the named object, without climbing to its parents as Tap does. `kind` serves the
// error text alone.
template <class W>
W& WidgetAt(World& world, std::string_view path, std::string_view kind) {
  GameObject& o = FindUiObject(world, path);
  W* w = o.GetComponent<W>();
  if (!w) throw UiInputError("no " + std::string(kind) + " on \"" + std::string(path) + "\"");
  return *w;
}

}  // namespace

GameObject& FindUiObject(World& world, std::string_view path) {
  std::vector<Scene*> scenes = world.LoadedScenes();  // load order, then the persistent scene
  if (!scenes.empty()) {
    // The last entry is the persistent scene, so the loop starts one before it. With three entries
    // it tries 1, then 0, and the line after the loop tries 2; with one entry the loop body never
    // runs.
    for (std::size_t i = scenes.size() - 1; i-- > 0;)
      if (GameObject* o = scenes[i]->Find(path)) return *o;
    if (GameObject* o = scenes.back()->Find(path)) return *o;
  }
  throw UiInputError("no object at \"" + std::string(path) + "\"");
}

bool ScreenCovered(const World& world) { return !world.Input().screenCover.empty(); }

// A wrong path throws even on a covered screen, because the lookup comes first. The event carries
// only the time; its positions stay zero.
bool Tap(World& world, std::string_view path) {
  GameObject& target = FindUiObject(world, path);
  if (ScreenCovered(world) || !target.ActiveInHierarchy()) return false;
  PointerEvent e;
  e.time = world.UnscaledTime();
  // Both receivers are fixed before anything is delivered, so the release goes to the object that
  // got the press even if a handler rearranges the scene. They can be different objects, and each
  // is tested again before use because a handler may destroy it.
  Ref<GameObject> pressObject = NearestWith<PressHandler>(&target);
  Ref<GameObject> clickObject = NearestWith<ClickHandler>(&target);
  // Decided before delivery: a handler may change what the tap lands on.
  bool taken = static_cast<bool>(pressObject);
  if (GameObject* o = clickObject.get())
    for (auto& c : o->Components()) {
      if (!c->IsActiveAndEnabled() || !dynamic_cast<ClickHandler*>(c.get())) continue;
      auto* s = dynamic_cast<Selectable*>(c.get());
      // Decides only the return value: a click handler on a non-interactable Selectable still gets
      // its call below, but does not count as having taken the tap.
      taken |= !s || s->IsInteractable();
    }
  if (GameObject* o = pressObject.get())
    Deliver<PressHandler>(world, *o, "press", [&](PressHandler& h) { h.OnPointerDown(e); });
  if (GameObject* o = pressObject.get())
    Deliver<PressHandler>(world, *o, "release", [&](PressHandler& h) { h.OnPointerUp(e); });
  if (GameObject* o = clickObject.get())
    Deliver<ClickHandler>(world, *o, "tap", [&](ClickHandler& h) { h.OnPointerClick(e); });
  return taken;
}

// A missing slider throws, while a refused input returns false. True means the value was handed to
// SetValue, not that it changed.
bool SetSlider(World& world, std::string_view path, float value) {
  Slider& s = WidgetAt<Slider>(world, path, "slider");
  if (ScreenCovered(world) || !s.IsInteractable()) return false;
  world.Guard("slider \"" + std::string(path) + "\"", [&] { s.SetValue(value); });
  return true;
}

bool SetScrollbar(World& world, std::string_view path, float value) {
  Scrollbar& s = WidgetAt<Scrollbar>(world, path, "scrollbar");
  if (ScreenCovered(world) || !s.IsInteractable()) return false;
  world.Guard("scrollbar \"" + std::string(path) + "\"", [&] { s.SetValue(value); });
  return true;
}

// Takes the wanted state, where a Tap flips whatever state the toggle has.
bool SetToggle(World& world, std::string_view path, bool on) {
  Toggle& t = WidgetAt<Toggle>(world, path, "toggle");
  if (ScreenCovered(world) || !t.IsInteractable()) return false;
  world.Guard("toggle \"" + std::string(path) + "\"", [&] { t.SetIsOn(on); });
  return true;
}

bool TypeText(World& world, std::string_view path, const std::string& text) {
  InputField& f = WidgetAt<InputField>(world, path, "input field");
  if (ScreenCovered(world) || !f.IsInteractable()) return false;
  Ref<InputField> field(f);
  // Guarded apart from EndEdit, so an error in a change listener does not keep the edit from
  // ending.
  world.Guard("input field \"" + std::string(path) + "\"", [&] { f.SetText(text); });
  // A change listener may have destroyed the field.
  if (field) world.Guard("input field \"" + std::string(path) + "\"", [&] { field->EndEdit(); });
  return true;
}

// ---- PointerDrag ----

PointerDrag::PointerDrag(World& world, std::string_view path, Vec2 from) : world_(&world), press_(from), at_(from) {
  // Looked up before any state is set: if it throws, the destructor will not run, and the pointer
  // must not be left held.
  GameObject& target = FindUiObject(world, path);
  active_ = true;
  // A press on a covered screen lands on the cover: the game sees no pointer at all.
  if (ScreenCovered(world)) return;
  holding_ = true;
  // Set before the test for a hidden target: the finger is on the screen even if the object cannot
  // receive it.
  world.Input().pointerHeld = true;
  if (!target.ActiveInHierarchy()) return;
  target_ = NearestWith<DragHandler>(&target);
  pressed_ = NearestWith<PressHandler>(&target);
  PointerEvent e = MakeEvent(from);
  if (GameObject* o = pressed_.get())
    Deliver<PressHandler>(world, *o, "press", [&](PressHandler& h) { h.OnPointerDown(e); });
  if (GameObject* o = target_.get())
    Deliver<DragHandler>(world, *o, "drag", [&](DragHandler& h) { h.OnBeginDrag(e); });
}

PointerDrag::~PointerDrag() {
  // A destructor must not throw; End only runs guarded handlers.
  End();
}

PointerEvent PointerDrag::MakeEvent(Vec2 at) const {
  PointerEvent e;
  e.position = at;
  e.pressPosition = press_;
  // Relative to the last delivered position, so MoveTo must build its event before it updates at_.
  // For the press and the end this gives zero.
  e.delta = at - at_;
  e.time = world_->UnscaledTime();
  return e;
}

void PointerDrag::MoveTo(Vec2 to) {
  if (!active_ || to == at_) return;
  PointerEvent e = MakeEvent(to);
  at_ = to;
  if (GameObject* o = target_.get())
    Deliver<DragHandler>(*world_, *o, "drag", [&](DragHandler& h) { h.OnDrag(e); });
}

void PointerDrag::End() {
  if (!active_) return;
  // Cleared first, so a second End, such as the destructor's after an explicit call, does nothing.
  active_ = false;
  if (!holding_) return;
  holding_ = false;
  // Released before the handlers run, so they already see the pointer as up.
  world_->Input().pointerHeld = false;
  PointerEvent e = MakeEvent(at_);
  // Mirrors the constructor's order: press then drag begin there, drag end then release here.
  if (GameObject* o = target_.get())
    Deliver<DragHandler>(*world_, *o, "drag", [&](DragHandler& h) { h.OnEndDrag(e); });
  if (GameObject* o = pressed_.get())
    Deliver<PressHandler>(*world_, *o, "release", [&](PressHandler& h) { h.OnPointerUp(e); });
}

bool Drag(World& world, std::string_view path, Vec2 from, Vec2 to, double seconds, double fps) {
  // Written as a negation so that NaN is refused too.
  if (!(fps > 0) || !std::isfinite(fps)) throw UiInputError("a drag needs a positive frame rate");
  double frames = std::isfinite(seconds) ? std::round(seconds * fps) : 1;
  // Half a second at 60 frames per second gives 30 frames; zero or negative time gives 1. The cap
  // is applied before the cast, since converting a double too large for int is undefined.
  int n = frames < 1 ? 1 : static_cast<int>(std::min(frames, 1e6));
  double dt = 1 / fps;
  PointerDrag drag(world, path, from);
  for (int k = 1; k <= n; ++k) {
    // The step comes before the move, so frame k runs with the pointer where move k-1 left it, and
    // the last move is seen only by a step the caller makes later.
    world.Step(dt);
    // From 0 to 90 in three frames the pointer visits 30, 60 and 90. The last stop uses `to`
    // itself, so rounding cannot miss it.
    drag.MoveTo(k == n ? to : Vec2::Lerp(from, to, static_cast<float>(k) / static_cast<float>(n)));
  }
  drag.End();
  return drag.HasHandler();
}

}  // namespace slammed
