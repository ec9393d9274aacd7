// The colour-picker widget: current colour as RGBA with its hue, saturation and value, driven by
// linked sliders and a saturation/value box; a game binding derives from it.
#pragma once

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/ref.h"
#include "platform/ui/color.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widgets.h"

namespace slammed {

// A square whose horizontal axis is saturation and vertical axis is value, both 0..1. A drag
// moves the marker by the pointer's movement over the size of the object's RectTransform.
class ColorBox : public Selectable, public DragHandler {
 public:
  Event<Vec2> onValueChanged;  // (saturation, value)
  float hue = 0;               // shown behind the box; set by the picker

  Vec2 Position() const { return position_; }
  // Clamped to 0..1; notifies only on change.
  void SetPosition(Vec2 p) { Set(p, true); }
  void SetPositionWithoutNotify(Vec2 p) { Set(p, false); }

  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  friend void RegisterUiTypes();
  void Set(Vec2 p, bool notify);
  Vec2 position_{};
  Vec2 dragStart_{};
};

enum class ColorChannel { R, G, B, A, H, S, V };

// The picker. Changing any channel recomputes the others and sends the change: listeners of
// onValueChanged (the colour) and onHsvChanged first, then the binding's ColorChanged().
//
// Lifecycle, which the game binding relies on: on enable it calls LoadBoundColor(); at start it
// links its sliders and box, calls LoadBoundColor() again, recomputes hue, saturation and value
// from the current colour and sends the change once whether or not the colour changed. A derived
// type that overrides OnEnable or Start calls the widget's own first.
class ColorPickerWidget : public Component {
 public:
  Event<Color> onValueChanged;
  Event<HsvColor> onHsvChanged;

  // Optional controls; each follows the colour (without notifying) and sets its channel.
  Ref<Slider> redSlider, greenSlider, blueSlider, alphaSlider;
  Ref<Slider> hueSlider, saturationSlider, valueSlider;
  Ref<ColorBox> colorBox;
  Ref<Image> colorImage;  // shows the current colour

  Color CurrentColor() const { return color_; }
  // When `c` differs from the current colour: stores it, recomputes hue, saturation and value,
  // and sends the change.
  void SetCurrentColor(Color c);
  // Stores `c` and recomputes hue, saturation and value; sends nothing.
  void SetCurrentColorWithoutNotify(Color c);

  float Hue() const { return hue_; }
  float Saturation() const { return saturation_; }
  float Brightness() const { return brightness_; }
  float Alpha() const { return color_.a; }
  HsvColor Hsv() const { return {hue_, saturation_, brightness_}; }
  // Sets h, s, v (each clamped to 0..1) and recomputes RGB; sends the change when anything moved.
  void SetHsv(HsvColor hsv);
  float GetChannel(ColorChannel ch) const;
  // Sets one channel (clamped to 0..1); sends the change when it moved. NaN is ignored.
  void SetChannel(ColorChannel ch, float value);

  void OnEnable() override;
  void Start() override;

 protected:
  // The game's binding: loads the colour to edit (through SetCurrentColor), and reacts to every
  // change after the listeners.
  virtual void LoadBoundColor() {}
  virtual void ColorChanged() {}
  // Notifies listeners, then ColorChanged(); also refreshes the linked controls.
  void SendChangedEvent();

 private:
  friend void RegisterUiTypes();
  void RecomputeHsv();
  void RecomputeRgb();
  void RefreshControls();
  void LinkControls();

  Color color_ = Color::White();  // the current colour: red, green, blue, alpha
  float hue_ = 0, saturation_ = 0, brightness_ = 1;
  bool linked_ = false;
};

}  // namespace slammed
