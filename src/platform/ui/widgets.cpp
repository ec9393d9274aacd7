// The basic widgets' behaviour: clamping, notify-on-change, groups, drags.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/utf8.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect.h"

namespace slammed {

namespace {

// Signed movement of the pointer since the press along `dir`, and the track length it is
// measured against (zero when the object has no rectangle).
float AlongDirection(SliderDirection dir, Vec2 d) {
  switch (dir) {
    case SliderDirection::LeftToRight: return d.x;
    case SliderDirection::RightToLeft: return -d.x;
    case SliderDirection::BottomToTop: return d.y;
    case SliderDirection::TopToBottom: return -d.y;
  }
  return 0;
}

// A zero result, from a missing or an empty rectangle, makes both OnDrag methods return before
// they divide by it.
float TrackLength(const Component& c, SliderDirection dir) {
  auto* rect = c.GetComponent<RectTransform>();
  if (!rect) return 0;
  bool horizontal = dir == SliderDirection::LeftToRight || dir == SliderDirection::RightToLeft;
  return horizontal ? rect->Width() : rect->Height();
}

}  // namespace

// ---- Slider ----

float Slider::Clamp(float v) const {
  // The limits may be stored in either order, while std::clamp requires lo <= hi. For whole
  // numbers the limits move inward to integers, so 0.5..3.7 becomes 1..3 and 3.6 rounds to 4, then
  // clamps to 3. A range with no integer in it, such as 0.2..0.8, gives 1, because hi is raised to
  // lo.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  if (wholeNumbers_) {
    v = std::round(v);
    lo = std::ceil(lo);
    hi = std::max(lo, std::floor(hi));
  }
  return std::clamp(v, lo, hi);
}

void Slider::Set(float v, bool notify) {
  // NaN compares unequal to everything, so it would pass the change test below and be stored and
  // announced each time.
  if (std::isnan(v)) return;
  v = Clamp(v);
  if (v == value_) return;
  // Stored before the event fires, so a listener reading Value() sees the new value, and one that
  // sets the same value again stops at the test above.
  value_ = v;
  if (notify) onValueChanged.Invoke(this, value_);
}

float Slider::NormalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  // A reversed range works too: with min 10, max 0 and value 7.5 this is -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  // Moving both limits takes two calls, and the value is clamped to the mixed range in between:
  // 0..1 at 0.5, moved to 10..20, notifies 1 and then 10.
  minValue_ = v;
  SetValue(value_);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  maxValue_ = v;
  SetValue(value_);
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  SetValue(value_);
}

// Scene data sets the raw value before the range may be known; it is brought into range here.
void Slider::Awake() {
  if (std::isnan(value_)) value_ = minValue_;
  value_ = Clamp(value_);
}

void Slider::OnBeginDrag(const PointerEvent&) { dragStart_ = NormalizedValue(); }

void Slider::OnDrag(const PointerEvent& e) {
  if (!IsInteractable()) return;
  float length = TrackLength(*this, direction);
  if (length <= 0) return;
  // Each event is measured from the press, not from the previous event, so whole-number rounding
  // cannot swallow small movements. On a 200-wide track, a start of 0.25 and 50 of movement give
  // 0.5.
  SetNormalizedValue(dragStart_ + AlongDirection(direction, e.position - e.pressPosition) / length);
}

// ---- Scrollbar ----

float Scrollbar::Snap(float v) const {
  v = std::clamp(v, 0.0f, 1.0f);
  // N steps have N - 1 gaps: with 5 steps, 0.3 * 4 = 1.2 rounds to 1 and gives 0.25. One step or
  // fewer means no snapping, which also avoids dividing by zero.
  if (numberOfSteps > 1) {
    float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void Scrollbar::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  v = Snap(v);
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Invoke(this, value_);
}

void Scrollbar::Awake() { value_ = std::isnan(value_) ? 0.0f : Snap(value_); }

void Scrollbar::OnBeginDrag(const PointerEvent&) { dragStart_ = value_; }

void Scrollbar::OnDrag(const PointerEvent& e) {
  if (!IsInteractable()) return;
  // The handle travels the part of the track it does not cover.
  float travel = TrackLength(*this, direction) * (1 - std::clamp(size, 0.0f, 1.0f));
  // A handle as long as the track leaves no travel to divide by. With length 100 and size 0.2 the
  // travel is 80, so 40 of movement is half the range.
  if (travel <= 0) return;
  SetValue(dragStart_ + AlongDirection(direction, e.position - e.pressPosition) / travel);
}

// ---- ToggleGroup ----

void ToggleGroup::Add(Toggle& t) {
  for (auto& r : toggles_)
    if (r.get() == &t) return;
  toggles_.push_back(Ref<Toggle>(t));
}

void ToggleGroup::Remove(Toggle& t) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

bool ToggleGroup::AnyTogglesOn() const {
  return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  // A toggle moved to another group can still be listed here, so its own group reference decides
  // whether it counts.
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->group.get() == this && t->isOn_) out.push_back(t);
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify) {
  auto members = toggles_;  // a listener may change the group
  for (auto& r : members) {
    Toggle* t = r.get();
    // Checked afresh for each entry, since an earlier listener may have destroyed, regrouped or
    // switched off this toggle.
    if (!t || t == &on || t->group.get() != this || !t->isOn_) continue;
    t->isOn_ = false;
    if (notify) t->onValueChanged.Invoke(t, false);
  }
}

// ---- Toggle ----

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group.get();
  bool grouped = g && g->IsActiveAndEnabled() && IsActiveAndEnabled();
  if (grouped) {
    // OnEnable misses a group assigned later, so membership is ensured here; Add ignores
    // duplicates.
    g->Add(*this);
    // The last toggle on in a group that may not be empty stays on.
    if (!on && !g->allowSwitchOff) {
      bool another = false;
      for (Toggle* t : g->ActiveToggles()) another |= t != this;
      if (!another) return;
    }
  }
  // Set before the others are switched off, so their listeners already find this toggle on. Its
  // own event comes last.
  isOn_ = on;
  if (grouped && on) g->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged.Invoke(this, isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  if (ToggleGroup* g = group.get()) g->Add(*this);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group.get()) g->Remove(*this);
}

// ---- Button ----

void Button::Click() {
  if (IsInteractable()) onClick.Invoke(this);
}

// ---- PointerTrigger ----

void PointerTrigger::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
  onPointerDown.Invoke(this);
}

void PointerTrigger::OnPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  onPointerUp.Invoke(this);
}

void PointerTrigger::OnDisable() {
  if (!pressed_) return;
  pressed_ = false;
  onPointerUp.Invoke(this);
}

// ---- InputField ----

void InputField::Set(std::string t, bool notify) {
  // The limit counts characters, so a cut never splits one in two.
  if (characterLimit > 0) t.resize(utf8::PrefixBytes(t, static_cast<std::size_t>(characterLimit)));
  // Compared after the cut: with limit 3 and text "abc", setting "abcd" changes nothing and does
  // not notify.
  if (t == text_) return;
  text_ = std::move(t);
  if (notify) onValueChanged.Invoke(this, text_);
}

void InputField::EndEdit() { onEndEdit.Invoke(this, text_); }

}  // namespace slammed
