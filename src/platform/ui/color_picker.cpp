// The colour picker's state: RGBA and HSV kept in step, linked controls, the change step.
#include "platform/ui/color_picker.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/ui/rect.h"

namespace slammed {

namespace {
// Holds one colour as both RGBA and HSV and keeps the two in step. An edit to one side recomputes
// the other, then refreshes the linked controls and notifies listeners. Slider and box events come
// in through SetChannel and SetHsv, and the controls are updated without notification, which
// breaks the loop. Setters compare with the stored state before sending, so repeating a value is
// silent.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// ---- ColorBox ----

void ColorBox::Set(Vec2 p, bool notify) {
  // NaN survives clamping and never equals the stored position, so it has to be stopped here.
  if (std::isnan(p.x) || std::isnan(p.y)) return;
  p = {Clamp01(p.x), Clamp01(p.y)};
  if (p == position_) return;
  position_ = p;
  if (notify) onValueChanged.Invoke(this, position_);
}

// OnDrag adds the whole movement since the press to this start point, so it must stay fixed during
// the drag.
void ColorBox::OnBeginDrag(const PointerEvent&) { dragStart_ = position_; }

void ColorBox::OnDrag(const PointerEvent& e) {
  if (!IsInteractable()) return;
  auto* rect = GetComponent<RectTransform>();
  // The size is a divisor below, so a missing or zero-sized rectangle ends the drag step.
  if (!rect || rect->Width() <= 0 || rect->Height() <= 0) return;
  Vec2 moved = e.position - e.pressPosition;
  // With a width of 200 and a start of 0.5, moving 50 to the right gives 0.75.
  SetPosition({dragStart_.x + moved.x / rect->Width(), dragStart_.y + moved.y / rect->Height()});
}

// ---- ColorPickerWidget ----

void ColorPickerWidget::RecomputeHsv() {
  // Passing the current HSV keeps the hue when the colour turns grey, and the saturation too when
  // it turns black.
  HsvColor hsv = RgbToHsv(color_, Hsv());
  hue_ = hsv.h;
  saturation_ = hsv.s;
  brightness_ = hsv.v;
}

// HSV is not derived back from the result, so lowering the value to 0 and raising it again
// restores the same hue and saturation. Alpha is carried over.
void ColorPickerWidget::RecomputeRgb() {
  Color c = HsvToRgb(Hsv(), color_.a);
  color_ = c;
}

void ColorPickerWidget::SetCurrentColor(Color c) {
  if (c == color_) return;
  SetCurrentColorWithoutNotify(c);
  SendChangedEvent();
}

void ColorPickerWidget::SetCurrentColorWithoutNotify(Color c) {
  if (std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b) || std::isnan(c.a)) return;
  color_ = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)};
  RecomputeHsv();
  RefreshControls();
}

void ColorPickerWidget::SetHsv(HsvColor hsv) {
  if (std::isnan(hsv.h) || std::isnan(hsv.s) || std::isnan(hsv.v)) return;
  hsv = {Clamp01(hsv.h), Clamp01(hsv.s), Clamp01(hsv.v)};
  // The comparison follows clamping, so pushing past a limit already reached sends nothing.
  if (hsv == Hsv()) return;
  hue_ = hsv.h;
  saturation_ = hsv.s;
  brightness_ = hsv.v;
  RecomputeRgb();
  SendChangedEvent();
}

float ColorPickerWidget::GetChannel(ColorChannel ch) const {
  switch (ch) {
    case ColorChannel::R: return color_.r;
    case ColorChannel::G: return color_.g;
    case ColorChannel::B: return color_.b;
    case ColorChannel::A: return color_.a;
    case ColorChannel::H: return hue_;
    case ColorChannel::S: return saturation_;
    case ColorChannel::V: return brightness_;
  }
  return 0;
}

void ColorPickerWidget::SetChannel(ColorChannel ch, float value) {
  if (std::isnan(value)) return;
  value = Clamp01(value);
  if (GetChannel(ch) == value) return;
  switch (ch) {
    case ColorChannel::R: color_.r = value; RecomputeHsv(); break;
    case ColorChannel::G: color_.g = value; RecomputeHsv(); break;
    case ColorChannel::B: color_.b = value; RecomputeHsv(); break;
    // Alpha has no part in HSV, so nothing is recomputed.
    case ColorChannel::A: color_.a = value; break;
    case ColorChannel::H: hue_ = value; RecomputeRgb(); break;
    case ColorChannel::S: saturation_ = value; RecomputeRgb(); break;
    case ColorChannel::V: brightness_ = value; RecomputeRgb(); break;
  }
  SendChangedEvent();
}

// The controls are refreshed first, so listeners already see them showing the new state.
void ColorPickerWidget::SendChangedEvent() {
  RefreshControls();
  onValueChanged.Invoke(this, color_);
  onHsvChanged.Invoke(this, Hsv());
  ColorChanged();
}

// The controls show the state without notifying, so showing never feeds back into the picker.
void ColorPickerWidget::RefreshControls() {
  auto show = [](const Ref<Slider>& s, float v) {
    if (Slider* slider = s.get()) slider->SetValueWithoutNotify(v);
  };
  show(redSlider, color_.r);
  show(greenSlider, color_.g);
  show(blueSlider, color_.b);
  show(alphaSlider, color_.a);
  show(hueSlider, hue_);
  show(saturationSlider, saturation_);
  show(valueSlider, brightness_);
  if (ColorBox* box = colorBox.get()) {
    box->SetPositionWithoutNotify({saturation_, brightness_});
    box->hue = hue_;
  }
  if (Image* image = colorImage.get()) image->color = color_;
}

void ColorPickerWidget::LinkControls() {
  // Without this guard a second call would add duplicate listeners. Controls assigned after the
  // first call are not linked.
  if (linked_) return;
  linked_ = true;
  // The listeners capture a Ref and test it before each use, rather than holding a bare `this`.
  Ref<ColorPickerWidget> self(this);
  auto link = [&](const Ref<Slider>& s, ColorChannel ch) {
    if (Slider* slider = s.get())
      slider->onValueChanged.AddListener([self, ch](float v) {
        if (self) self->SetChannel(ch, v);
      });
  };
  link(redSlider, ColorChannel::R);
  link(greenSlider, ColorChannel::G);
  link(blueSlider, ColorChannel::B);
  link(alphaSlider, ColorChannel::A);
  link(hueSlider, ColorChannel::H);
  link(saturationSlider, ColorChannel::S);
  link(valueSlider, ColorChannel::V);
  if (ColorBox* box = colorBox.get())
    box->onValueChanged.AddListener([self](Vec2 sv) {
      // The box reports only saturation and value, so the hue is read from the picker when the
      // event arrives.
      if (self) self->SetHsv({self->hue_, sv.x, sv.y});
    });
}

void ColorPickerWidget::OnEnable() {
  LoadBoundColor();
  // A colour equal to the current one changes nothing, so the controls are shown here too.
  RefreshControls();
}

// Linking comes first, so the controls are connected before the colour loads. If LoadBoundColor()
// changes the colour through SetCurrentColor, listeners hear that change and then the final send
// as well.
void ColorPickerWidget::Start() {
  LinkControls();
  LoadBoundColor();
  RecomputeHsv();
  SendChangedEvent();
}

}  // namespace slammed
