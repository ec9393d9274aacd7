// Registration of the widget types: scene-settable fields, events as fields, handlers.
#include "platform/ui/types.h"

#include <string>
#include <utility>

#include "platform/engine/event.h"
#include "platform/engine/registry.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/panel_switch.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/widgets.h"

namespace slammed {

// Enumerations are written in content by name.
template <class E>
struct EnumNames;
template <>
struct EnumNames<SliderDirection> {
  // Read and Write go through these names and never the numeric value, so enumerators can be
  // reordered freely, but changing a string makes content that uses the old one unreadable.
  static constexpr std::pair<SliderDirection, const char*> values[] = {
      {SliderDirection::LeftToRight, "LeftToRight"},
      {SliderDirection::RightToLeft, "RightToLeft"},
      {SliderDirection::BottomToTop, "BottomToTop"},
      {SliderDirection::TopToBottom, "TopToBottom"}};
};
template <>
struct EnumNames<ScrollRect::Movement> {
  // An enumerator without a row here cannot be read by name, and Write turns it into null.
  static constexpr std::pair<ScrollRect::Movement, const char*> values[] = {
      {ScrollRect::Movement::Unrestricted, "Unrestricted"}, {ScrollRect::Movement::Clamped, "Clamped"}};
};

// Chosen for types whose EnumNames has a `values` table. The primary template is only declared, so
// for other types the substitution fails and this specialization drops out. A new enumeration
// needs just its own table, placed before the first use of its traits.
template <class E>
struct FieldTraits<E, std::void_t<decltype(EnumNames<E>::values)>> {
  // The match is exact, including case: "Clamped" is accepted, "clamped" is not. On failure `out`
  // keeps its former value and FieldError is thrown.
  static void Read(E& out, const Json& j, const RefResolver&) {
    std::string expected;
    for (auto& [v, name] : EnumNames<E>::values) {
      if (j.is_string() && j.get<std::string>() == name) {
        out = v;
        return;
      }
      // Collects the names passed over, so that after a full search without a match the error can
      // list the choices, such as "Unrestricted", "Clamped".
      expected += (expected.empty() ? "" : ", ") + std::string("\"") + name + "\"";
    }
    throw FieldError("expected one of " + expected);
  }
  static Json Write(const E& e) {
    for (auto& [v, name] : EnumNames<E>::values)
      if (v == e) return name;
    // A value outside the table is written as null, which Read rejects because it is not a string.
    return nullptr;
  }
};


// The strings are the names content uses, independent of the C++ identifiers: a member can be
// renamed by changing only its pointer here, while changing a string breaks the scenes that use
// it.
void RegisterUiTypes() {
  auto& r = Registry::Global();

  // These four values are all that MinInParent needs besides the parent's size, so they fix the
  // rectangle completely. Width and Height are derived from size and need no fields.
  r.Type<RectTransform>("RectTransform")
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("size", &RectTransform::size)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchor", &RectTransform::anchor);

  r.Type<Image>("Image")
      .Field("color", &Image::color)
      .Field("sprite", &Image::sprite)
      .Field("fillAmount", &Image::fillAmount)
      .Handler("SetFillAmount", &Image::SetFillAmount)
      .Handler("SetSprite", &Image::SetSprite);

  r.Type<Text>("Text").Field("text", &Text::text).Field("color", &Text::color).Handler("SetText", &Text::SetText);

  // Interactable is registered once here; the widgets below name Selectable as their base instead
  // of listing it again.
  r.Type<Selectable>("Selectable")
      .Field("interactable", &Selectable::interactable)
      .Handler("SetInteractable", &Selectable::SetInteractable);

  {
    // The value fields bind the data members themselves, so access through them does not run
    // SetValue. The handler does go through SetValue. The members end in an underscore because
    // they are the stored state behind the setters.
    auto b = r.Type<Slider>("Slider");
    b.Base<Selectable>()
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers_)
        .Field("value", &Slider::value_)
        .Field("direction", &Slider::direction)
        .Handler("SetValue", &Slider::SetValue);
    b.Field("onValueChanged", &Slider::onValueChanged);
  }
  {
    // As with the slider, the value field bypasses SetValue. The listeners that a ScrollRect adds
    // hang on onValueChanged, so they hear only changes that are notified.
    auto b = r.Type<Scrollbar>("Scrollbar");
    b.Base<Selectable>()
        .Field("value", &Scrollbar::value_)
        .Field("size", &Scrollbar::size)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps)
        .Field("direction", &Scrollbar::direction)
        .Handler("SetValue", &Scrollbar::SetValue);
    b.Field("onValueChanged", &Scrollbar::onValueChanged);
  }

  // The group lists no toggles here; the link is written on each Toggle, in its group field.
  r.Type<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  {
    auto b = r.Type<Toggle>("Toggle");
    b.Base<Selectable>()
        .Field("isOn", &Toggle::isOn_)
        .Field("group", &Toggle::group)
        .Handler("SetIsOn", &Toggle::SetIsOn);
    b.Field("onValueChanged", &Toggle::onValueChanged);
  }
  {
    // Click is a handler as well as what a tap leads to, so another event can be bound to it in
    // scene data.
    auto b = r.Type<Button>("Button");
    b.Base<Selectable>().Handler("Click", &Button::Click);
    b.Field("onClick", &Button::onClick);
  }
  {
    auto b = r.Type<PointerTrigger>("PointerTrigger");
    b.Field("onPointerDown", &PointerTrigger::onPointerDown).Field("onPointerUp", &PointerTrigger::onPointerUp);
  }
  {
    auto b = r.Type<InputField>("InputField");
    b.Base<Selectable>()
        .Field("text", &InputField::text_)
        .Field("characterLimit", &InputField::characterLimit)
        .Handler("SetText", &InputField::SetText);
    b.Field("onValueChanged", &InputField::onValueChanged);
    b.Field("onEndEdit", &InputField::onEndEdit);
  }
  {
    // Not a Selectable, so it has no interactable field. Velocity, drag state and the synced
    // position are runtime state and are left out, so a scene cannot start with the content
    // gliding. Of the position setters, only the two that take one axis as a float are registered.
    auto b = r.Type<ScrollRect>("ScrollRect");
    b.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .Field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .Handler("StopMovement", &ScrollRect::StopMovement)
        .Handler("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
        .Handler("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    // Carries both axes as a Vec2, whereas the scrollbars' event of the same name carries one
    // float.
    b.Field("onValueChanged", &ScrollRect::onValueChanged);
  }
  {
    auto b = r.Type<ColorBox>("ColorBox");
    b.Base<Selectable>().Field("position", &ColorBox::position_).Field("hue", &ColorBox::hue);
    b.Field("onValueChanged", &ColorBox::onValueChanged);
  }
  {
    // The controls are links to be named by the scene: seven sliders, a colour box and an image.
    auto b = r.Type<ColorPickerWidget>("ColorPickerWidget");
    b.Field("color", &ColorPickerWidget::color_)
        .Field("redSlider", &ColorPickerWidget::redSlider)
        .Field("greenSlider", &ColorPickerWidget::greenSlider)
        .Field("blueSlider", &ColorPickerWidget::blueSlider)
        .Field("alphaSlider", &ColorPickerWidget::alphaSlider)
        .Field("hueSlider", &ColorPickerWidget::hueSlider)
        .Field("saturationSlider", &ColorPickerWidget::saturationSlider)
        .Field("valueSlider", &ColorPickerWidget::valueSlider)
        .Field("colorBox", &ColorPickerWidget::colorBox)
        .Field("colorImage", &ColorPickerWidget::colorImage);
    b.Field("onValueChanged", &ColorPickerWidget::onValueChanged);
    b.Field("onHsvChanged", &ColorPickerWidget::onHsvChanged);
  }
  // Apply takes no argument, and its effect comes entirely from the two lists, so one handler name
  // serves every switch.
  r.Type<PanelSwitch>("PanelSwitch")
      .Field("hide", &PanelSwitch::hide)
      .Field("show", &PanelSwitch::show)
      .Handler("Apply", &PanelSwitch::Apply);
}

}  // namespace slammed
