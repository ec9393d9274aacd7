// The basic widgets: image, text, input field, slider, scrollbar, toggle (and group), button.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/ref.h"
#include "platform/ui/pointer.h"
#include "platform/ui/sprite.h"

namespace slammed {

void RegisterUiTypes();

// A picture: tinted sprite, optionally drawn filled to a fraction (progress bars). Hidden with
// the component's enabled flag.
class Image : public Component {
 public:
  Color color = Color::White();
  Sprite sprite;
  float fillAmount = 1;  // 0..1; a front end draws it clamped to that range

  void SetFillAmount(float f) { fillAmount = f; }
  void SetColor(Color c) { color = c; }
  void SetSprite(std::string name) { sprite.name = std::move(name); }
};

// A label.
class Text : public Component {
 public:
  std::string text;
  Color color = Color::Black();

  void SetText(std::string t) { text = std::move(t); }
};

// What every control shares: it takes player input only while interactable, enabled and on an
// active object.
class Selectable : public Component {
 public:
  bool interactable = true;

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  void SetInteractable(bool on) { interactable = on; }
};

// Direction in which a slider's or scrollbar's value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue. SetValue clamps (and rounds for whole numbers) and
// notifies only when the value changes; a drag moves it by the pointer's movement over the
// width (or height) of the object's RectTransform.
class Slider : public Selectable, public DragHandler {
 public:
  Event<float> onValueChanged;
  SliderDirection direction = SliderDirection::LeftToRight;

  float Value() const { return value_; }
  // NaN is ignored.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // Value mapped to 0..1 over the range (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  // Range changes re-clamp the value, notifying when it moves.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);

  void Awake() override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  friend void RegisterUiTypes();
  void Set(float v, bool notify);
  float Clamp(float v) const;

  float dragStart_ = 0;  // normalized value when the drag began
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

// A scroll position 0..1 with a handle of `size` (0..1 of the track). With numberOfSteps > 1 the
// value snaps to that many evenly spaced steps. Notifies only on change.
class Scrollbar : public Selectable, public DragHandler {
 public:
  Event<float> onValueChanged;
  float size = 0.2f;
  int numberOfSteps = 0;
  SliderDirection direction = SliderDirection::LeftToRight;

  float Value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }

  void Awake() override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  friend void RegisterUiTypes();
  void Set(float v, bool notify);
  float Snap(float v) const;

  float value_ = 0;
  float dragStart_ = 0;
};

class Toggle;

// Keeps at most one of its toggles on; with allowSwitchOff false a tap cannot turn the last one
// off.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  // Turns every other member off (notifying them when `notify`).
  void NotifyToggleOn(Toggle& on, bool notify);

 private:
  friend class Toggle;
  void Add(Toggle& t);
  void Remove(Toggle& t);
  std::vector<Ref<Toggle>> toggles_;
};

// An on/off switch. A tap flips it. Switching notifies only on change.
class Toggle : public Selectable, public ClickHandler {
 public:
  Event<bool> onValueChanged;
  Ref<ToggleGroup> group;  // optional

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // What a tap does: flips the state when interactable.
  void OnPointerClick(const PointerEvent& e) override;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend void RegisterUiTypes();
  friend class ToggleGroup;
  void Set(bool on, bool notify);

  bool isOn_ = false;
};

// A push button.
class Button : public Selectable, public ClickHandler {
 public:
  Event<> onClick;

  // What a tap does: fires onClick when interactable, enabled and on an active object.
  void Click();
  void OnPointerClick(const PointerEvent&) override { Click(); }
};

// Turns the pointer's press and release on its object into events scene data can bind (a
// hold-to-rev pedal, a hold-to-brake button).
class PointerTrigger : public Component, public PressHandler {
 public:
  Event<> onPointerDown;
  Event<> onPointerUp;

  bool Pressed() const { return pressed_; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnDisable() override;  // a hidden control is released

 private:
  bool pressed_ = false;
};

// A single-line text entry. Typing changes the text (onValueChanged on each change); finishing
// the entry fires onEndEdit with the final text.
class InputField : public Selectable {
 public:
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  int characterLimit = 0;  // 0 for none; counts characters (UTF-8 sequences), not bytes

  const std::string& GetText() const { return text_; }
  // Cut to characterLimit characters, never inside one; notifies only on change.
  void SetText(std::string t) { Set(std::move(t), true); }
  void SetTextWithoutNotify(std::string t) { Set(std::move(t), false); }
  // Ends an edit: fires onEndEdit with the current text.
  void EndEdit();

 private:
  friend void RegisterUiTypes();
  void Set(std::string t, bool notify);

  std::string text_;
};

}  // namespace slammed
