// Hue/saturation/value maths and the colour picker's lifecycle, controls and change step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_input.h"
#include "ui_test_world.h"

namespace slammed {
namespace {

TEST(Hsv, ConvertsBothWaysAndRoundTripsExactlyForPrimaries) {
  struct Case {
    Color rgb;
    HsvColor hsv;
  };
  const Case cases[] = {
      {{1, 0, 0, 1}, {0, 1, 1}},          {{1, 1, 0, 1}, {1.0f / 6, 1, 1}}, {{0, 1, 0, 1}, {1.0f / 3, 1, 1}},
      {{0, 1, 1, 1}, {0.5f, 1, 1}},       {{0, 0, 1, 1}, {2.0f / 3, 1, 1}}, {{1, 0, 1, 1}, {5.0f / 6, 1, 1}},
      {{0.5f, 0.25f, 0.25f, 1}, {0, 0.5f, 0.5f}}, {{0.5f, 0, 0, 1}, {0, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    HsvResult got = RgbToHsv(c.rgb);
    ASSERT_TRUE(got.h && got.s) << c.rgb;
    EXPECT_EQ(*got.h, c.hsv.h) << c.rgb;
    EXPECT_EQ(*got.s, c.hsv.s) << c.rgb;
    EXPECT_EQ(got.v, c.hsv.v) << c.rgb;
    EXPECT_EQ(HsvToRgb(c.hsv), c.rgb) << c.rgb;
  }
  // Any colour comes back within rounding.
  for (float r = 0; r <= 1; r += 0.125f)
    for (float g = 0; g <= 1; g += 0.25f)
      for (float b = 0; b <= 1; b += 0.375f) {
        Color back = HsvToRgb(RgbToHsv({r, g, b, 1}, {}));
        EXPECT_NEAR(back.r, r, 1e-6);
        EXPECT_NEAR(back.g, g, 1e-6);
        EXPECT_NEAR(back.b, b, 1e-6);
      }
  // Grey has no hue, black no saturation either: the previous ones are kept.
  EXPECT_EQ(RgbToHsv({0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.7f, 0}), (HsvColor{0.3f, 0, 0.5f}));
  EXPECT_EQ(RgbToHsv({0, 0, 0, 1}, {0.3f, 0.7f, 0}), (HsvColor{0.3f, 0.7f, 0}));
  EXPECT_EQ(HsvToRgb({1.5f, 1, 1}, 0.5f), (Color{0, 1, 1, 0.5f}));  // hue wraps
}

// A binding that loads a fixed colour and logs the order of the picker's steps.
class LoggingPicker : public ColorPickerWidget {
 public:
  Color bound{1, 0, 0, 0.5f};
  std::vector<std::string> log;

 protected:
  void LoadBoundColor() override {
    log.push_back("load");
    SetCurrentColor(bound);
  }
  void ColorChanged() override { log.push_back("changed"); }
};

TEST(ColorPicker, LoadsOnEnableAndStartThenSendsOnceAtStart) {
  UiTestWorld t;
  LoggingPicker& p = t.Object("Picker").AddComponent<LoggingPicker>();
  p.onValueChanged.AddListener([&](Color c) { p.log.push_back("listener a=" + std::to_string(c.a).substr(0, 3)); });
  // The listener is added after the first enable, as the game's own set-up would be.
  EXPECT_EQ(p.log, (std::vector<std::string>{"load", "changed"}));
  p.log.clear();
  t.world.Step(1.0 / 60);
  EXPECT_EQ(p.log, (std::vector<std::string>{"load", "listener a=0.5", "changed"}));
  EXPECT_EQ(p.Hsv(), (HsvColor{0, 1, 1}));

  // Setting the same colour again sends nothing; a new one sends once.
  p.log.clear();
  p.SetCurrentColor(p.bound);
  EXPECT_TRUE(p.log.empty());
  p.SetCurrentColorWithoutNotify({0, 0, 1, 1});
  EXPECT_TRUE(p.log.empty());
  EXPECT_EQ(p.Hue(), 2.0f / 3);
}

// A picker shown with the colour it already holds (white, its own default) still shows that
// colour on its controls before its first frame.
TEST(ColorPicker, ShowingThePickerShowsItsColourOnTheControlsAtOnce) {
  UiTestWorld t;
  GameObject& o = t.Object("Picker");
  o.SetActive(false);
  Slider& value = t.Object("V", &o).AddComponent<Slider>();
  LoggingPicker& p = o.AddComponent<LoggingPicker>();
  p.bound = Color::White();
  p.valueSlider = value;
  o.SetActive(true);
  EXPECT_EQ(value.Value(), 1.0f);
}

TEST(ColorPicker, ControlsDriveTheColourAndFollowItSilently) {
  UiTestWorld t;
  GameObject& o = t.Object("Picker");
  auto slider = [&](const char* name) -> Slider& { return t.Object(name, &o).AddComponent<Slider>(); };
  Slider& hue = slider("Hue");
  Slider& alpha = slider("Alpha");
  GameObject& boxObject = t.Object("Box", &o);
  boxObject.AddComponent<RectTransform>().size = {100, 100};
  ColorBox& box = boxObject.AddComponent<ColorBox>();
  Image& swatch = t.Object("Swatch", &o).AddComponent<Image>();
  int sliderEvents = 0;
  hue.onValueChanged.AddListener([&](float) { ++sliderEvents; });

  ColorPickerWidget& p = o.AddComponent<ColorPickerWidget>();
  p.hueSlider = hue;
  p.alphaSlider = alpha;
  p.colorBox = box;
  p.colorImage = swatch;
  std::vector<Color> sent;
  p.onValueChanged.AddListener([&](Color c) { sent.push_back(c); });
  t.world.Step(1.0 / 60);
  sent.clear();

  // White: the box sits at full value with no saturation; dragging it right saturates red.
  EXPECT_EQ(box.Position(), (Vec2{0, 1}));
  Drag(t.world, "Picker/Box", {0, 0}, {100, 0}, 0.05);
  EXPECT_EQ(p.CurrentColor(), (Color{1, 0, 0, 1}));
  EXPECT_TRUE(SetSlider(t.world, "Picker/Hue", 1.0f / 3));
  EXPECT_EQ(p.CurrentColor(), (Color{0, 1, 0, 1}));
  EXPECT_TRUE(SetSlider(t.world, "Picker/Alpha", 0.25f));
  EXPECT_EQ(swatch.color, (Color{0, 1, 0, 0.25f}));
  EXPECT_EQ(sent.back(), (Color{0, 1, 0, 0.25f}));

  // Code setting a grey keeps the hue on its slider and tells the slider nothing.
  int before = sliderEvents;
  p.SetCurrentColor({0.5f, 0.5f, 0.5f, 1});
  EXPECT_EQ(hue.Value(), 1.0f / 3);
  EXPECT_EQ(box.Position(), (Vec2{0, 0.5f}));
  EXPECT_EQ(sliderEvents, before);
}

}  // namespace
}  // namespace slammed
