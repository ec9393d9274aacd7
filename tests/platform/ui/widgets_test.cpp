// Slider, toggle, button and input field behaviour as the player and scene bindings see it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/ui/types.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"
#include "ui_test_world.h"

namespace slammed {
namespace {

// Exercises widgets both by direct calls and through simulated input that finds its target by
// object path. The input helpers return whether the input landed, and throw when the path or the
// expected widget doesn't exist. Listeners write to local logs or counters that are compared with
// the expected events, so a missing notification fails as surely as an extra one. Each test builds
// its own UiTestWorld, which registers the UI types, while the registry itself is shared by them
// all.
TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChange) {
  UiTestWorld t;
  Slider& s = t.Object("Slider").AddComponent<Slider>();
  s.SetMaxValue(10);
  std::vector<float> heard;
  s.onValueChanged.AddListener([&](float v) { heard.push_back(v); });

  // The rows run in order on one slider, so each starts from the value the last one left. For
  // example, 12 clamps to 10 and notifies because the value was 5, then 10 is no change. With
  // whole numbers on, 2.6 becomes 3 and 3.4 also rounds to 3, so the second is silent. NAN leaves
  // the 3 alone.
  struct Step {
    float input;
    bool whole;
    float value;
    bool notified;
  };
  const Step steps[] = {
      {5, false, 5, true},     {5, false, 5, false},        {12, false, 10, true},
      {10, false, 10, false},  {-3, false, 0, true},        {2.6f, true, 3, true},
      {3.4f, true, 3, false},  {NAN, false, 3, false},      {9.5f, false, 9.5f, true},
  };
  for (const Step& st : steps) {
    // The mode is switched before the log is cleared, so only SetValue's own notification is
    // counted. The value is 0 or 3 at each switch, already whole.
    if (s.WholeNumbers() != st.whole) s.SetWholeNumbers(st.whole);
    heard.clear();
    s.SetValue(st.input);
    EXPECT_EQ(s.Value(), st.value) << "input " << st.input;
    EXPECT_EQ(heard.size(), st.notified ? 1u : 0u) << "input " << st.input;
    // A failed size check doesn't stop the test, so the log is tested for being empty before its
    // first entry is read. Listeners get the clamped and rounded value, not the input.
    if (st.notified && !heard.empty()) {
      EXPECT_EQ(heard[0], st.value);
    }
  }

  heard.clear();
  // The silent setter still stores 7, so the normal setter after it finds no change and stays
  // quiet.
  s.SetValueWithoutNotify(7);
  EXPECT_EQ(s.Value(), 7);
  s.SetValue(7);
  EXPECT_TRUE(heard.empty());
  // Narrowing the range moves the value, and that is a change like any other.
  s.SetMaxValue(4);
  EXPECT_EQ(s.Value(), 4);
  EXPECT_EQ(heard, std::vector<float>{4});
}

TEST(Slider, DragMovesByThePointerOverTheTrack) {
  UiTestWorld t;
  GameObject& o = t.Object("Slider");
  o.AddComponent<RectTransform>().size = {200, 20};
  Slider& s = o.AddComponent<Slider>();
  s.SetMaxValue(10);
  s.SetValue(2);
  // The track is 200 wide for a range of 10, so 50 units of travel add 2.5 to the starting 2. The
  // drag moves the value by its distance and doesn't jump to the pointer.
  Drag(t.world, "Slider", {0, 0}, {50, 0}, 0.1);
  EXPECT_FLOAT_EQ(s.Value(), 4.5f);
}

// A handler bound in scene data receives the slider itself, as the workshop's handlers do.
class SliderReader : public Component {
 public:
  // The value is read during the call, so the slider must have stored the new one before it
  // notifies.
  void Take(Slider& s) { read.push_back(s.Value()); }
  std::vector<float> read;
};

TEST(Slider, SceneBindingReceivesTheSlider) {
  UiTestWorld t;
  // The JSON below names this type and handler by string, so both are registered before the
  // binding is set.
  Registry::Global().Type<SliderReader>("SliderReader").Handler("Take", &SliderReader::Take);
  SliderReader& reader = t.Object("Reader").AddComponent<SliderReader>();
  GameObject& canvas = t.Object("Canvas");
  Slider& s = t.Object("Ride", &canvas).AddComponent<Slider>();
  // The resolver starts from Canvas, yet the binding finds "Reader", which was created without a
  // parent.
  ObjectPathResolver resolver(canvas);
  Registry::Global().SetField(s, "onValueChanged",
                              Json::parse(R"([{"target": "Reader", "type": "SliderReader", "handler": "Take"}])"),
                              resolver);

  EXPECT_TRUE(SetSlider(t.world, "Canvas/Ride", 0.25f));
  // The result is true because the input landed, even though the value stayed the same.
  EXPECT_TRUE(SetSlider(t.world, "Canvas/Ride", 0.25f));  // no change, no call
  s.interactable = false;
  EXPECT_FALSE(SetSlider(t.world, "Canvas/Ride", 0.75f));
  EXPECT_EQ(reader.read, std::vector<float>{0.25f});
  EXPECT_EQ(s.Value(), 0.25f);
}

TEST(Toggle, WithoutNotifyTapsAndGroups) {
  UiTestWorld t;
  GameObject& panel = t.Object("Panel");
  ToggleGroup& group = panel.AddComponent<ToggleGroup>();
  std::vector<std::string> heard;
  auto make = [&](const char* name) -> Toggle& {
    GameObject& o = t.Object(name, &panel);
    Toggle& tg = o.AddComponent<Toggle>();
    tg.group = group;
    // The name is captured by value because the listener outlives this lambda's call; the log is a
    // local of the test and is captured by reference.
    tg.onValueChanged.AddListener([&heard, name](bool on) { heard.push_back(std::string(name) + (on ? "+" : "-")); });
    return tg;
  };
  Toggle& low = make("Low");
  Toggle& high = make("High");

  low.SetIsOnWithoutNotify(true);
  EXPECT_TRUE(low.IsOn());
  low.SetIsOn(true);
  EXPECT_TRUE(heard.empty());

  // Switching one on switches the other off; the last one on cannot be tapped off.
  EXPECT_TRUE(Tap(t.world, "Panel/High"));
  // The toggle being switched off reports before the one being switched on.
  EXPECT_EQ(heard, (std::vector<std::string>{"Low-", "High+"}));
  // The tap is accepted and returns true, but the group keeps its last toggle on and nothing is
  // notified.
  EXPECT_TRUE(Tap(t.world, "Panel/High"));
  EXPECT_TRUE(high.IsOn());
  EXPECT_EQ(heard.size(), 2u);

  // With this set the last toggle can go off, and the group doesn't turn Low on in its place.
  group.allowSwitchOff = true;
  EXPECT_TRUE(SetToggle(t.world, "Panel/High", false));
  EXPECT_FALSE(high.IsOn());
  EXPECT_FALSE(low.IsOn());

  high.interactable = false;
  EXPECT_FALSE(Tap(t.world, "Panel/High"));
  EXPECT_FALSE(high.IsOn());
  EXPECT_EQ(heard, (std::vector<std::string>{"Low-", "High+", "High-"}));
}

TEST(Button, FiresOnlyWhenInteractableEnabledAndShown) {
  struct Case {
    bool interactable, enabled, objectActive, parentActive, fires;
  };
  // Each row after the first turns off a single condition, so a failure points to the one that was
  // ignored. The last row hides only the parent.
  const Case cases[] = {
      {true, true, true, true, true},   {false, true, true, true, false}, {true, false, true, true, false},
      {true, true, false, true, false}, {true, true, true, false, false},
  };
  for (const Case& c : cases) {
    UiTestWorld t;
    GameObject& panel = t.Object("Panel");
    GameObject& o = t.Object("Play", &panel);
    Button& b = o.AddComponent<Button>();
    int clicks = 0;
    b.onClick.AddListener([&] { ++clicks; });
    b.interactable = c.interactable;
    b.SetEnabled(c.enabled);
    o.SetActive(c.objectActive);
    panel.SetActive(c.parentActive);

    EXPECT_EQ(Tap(t.world, "Panel/Play"), c.fires);
    b.Click();
    // Tap and the direct Click apply the same conditions, so a working button counts two clicks
    // and a blocked one none.
    EXPECT_EQ(clicks, c.fires ? 2 : 0) << c.interactable << c.enabled << c.objectActive << c.parentActive;
  }
}

TEST(Tap, ReachesTheNearestHandlerUpTheParents) {
  UiTestWorld t;
  GameObject& o = t.Object("Play");
  Button& b = o.AddComponent<Button>();
  t.Object("Label", &o).AddComponent<Text>().text = "Play";
  int clicks = 0;
  b.onClick.AddListener([&] { ++clicks; });
  // The label has no click handler of its own, so the tap climbs to the button on its parent.
  EXPECT_TRUE(Tap(t.world, "Play/Label"));
  EXPECT_EQ(clicks, 1);
  // A wrong path, or an object without the expected widget, throws; false is kept for input that
  // was blocked.
  EXPECT_THROW(Tap(t.world, "Play/Missing"), UiInputError);
  EXPECT_THROW(SetSlider(t.world, "Play", 1), UiInputError);
}

TEST(Tap, ACoveredScreenTakesEveryInputAndTheGameSeesNoPointer) {
  UiTestWorld t;
  int clicks = 0, presses = 0;
  t.Object("Play").AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  t.Object("Pedal").AddComponent<PointerTrigger>().onPointerDown.AddListener([&] { ++presses; });
  Slider& slider = t.Object("Slider").AddComponent<Slider>();
  Toggle& toggle = t.Object("Toggle").AddComponent<Toggle>();
  InputField& field = t.Object("Name").AddComponent<InputField>();
  // Any non-empty text covers the screen, and clearing it below lifts the cover.
  t.world.Input().screenCover = "interstitial";
  ASSERT_TRUE(ScreenCovered(t.world));
  EXPECT_FALSE(Tap(t.world, "Play"));
  EXPECT_FALSE(SetSlider(t.world, "Slider", 0.5f));
  EXPECT_FALSE(SetToggle(t.world, "Toggle", true));
  EXPECT_FALSE(TypeText(t.world, "Name", "x"));
  {
    // The hold ends with this block, so neither its press nor its release may have reached the
    // pedal when the counts are checked.
    PointerDrag hold(t.world, "Pedal", {0, 0});
    EXPECT_FALSE(t.world.Input().pointerHeld);
  }
  EXPECT_EQ(clicks + presses, 0);
  EXPECT_EQ(slider.Value(), 0);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(field.GetText(), "");
  // Uncovered, the same input lands.
  t.world.Input().screenCover.clear();
  EXPECT_TRUE(Tap(t.world, "Play"));
  EXPECT_TRUE(SetSlider(t.world, "Slider", 0.5f));
  EXPECT_EQ(clicks, 1);
}

TEST(PointerTrigger, HoldPressesUntilReleaseOrHide) {
  UiTestWorld t;
  GameObject& pedal = t.Object("Pedal");
  PointerTrigger& trigger = pedal.AddComponent<PointerTrigger>();
  std::vector<std::string> heard;
  trigger.onPointerDown.AddListener([&] { heard.push_back("down"); });
  trigger.onPointerUp.AddListener([&] { heard.push_back("up"); });
  {
    // Destroying the hold releases the pointer, so "up" is logged at the closing brace without a
    // call to End. Half a second of frames adds no repeated "down".
    PointerDrag hold(t.world, "Pedal", {0, 0});
    t.world.Run(0.5);
    EXPECT_TRUE(trigger.Pressed());
    EXPECT_TRUE(t.world.Input().pointerHeld);
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
  PointerDrag hold(t.world, "Pedal", {0, 0});
  // Hiding the pedal and ending the hold could each release it, but the log gains only one "up".
  pedal.SetActive(false);
  hold.End();
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "down", "up"}));
  EXPECT_FALSE(Tap(t.world, "Pedal"));
}

TEST(InputField, TypingChangesThenEndsTheEdit) {
  UiTestWorld t;
  InputField& f = t.Object("Name").AddComponent<InputField>();
  std::vector<std::string> heard;
  f.onValueChanged.AddListener([&](const std::string& s) { heard.push_back("change " + s); });
  f.onEndEdit.AddListener([&](const std::string& s) { heard.push_back("end " + s); });

  EXPECT_TRUE(TypeText(t.world, "Name", "Rita"));
  // Typing the same text again still ends the edit but reports no change. Clearing the field
  // reports both, with an empty string.
  EXPECT_TRUE(TypeText(t.world, "Name", "Rita"));
  EXPECT_TRUE(TypeText(t.world, "Name", ""));
  EXPECT_EQ(heard, (std::vector<std::string>{"change Rita", "end Rita", "end Rita", "change ", "end "}));

  // The limit counts characters and never splits one: a 20-character name ending in "é" is kept
  // whole, a 21st character goes, and bytes that are no UTF-8 count one each.
  f.characterLimit = 20;
  const std::string name = "Luiz Fernandes Andr\xC3\xA9";  // 20 characters, 21 bytes
  f.SetText(name);
  EXPECT_EQ(f.GetText(), name);
  // The added character is the 21st and takes three bytes; all three are dropped together.
  f.SetText(name + "\xE2\x82\xAC");
  EXPECT_EQ(f.GetText(), name);
  f.characterLimit = 4;
  // Five characters in ten bytes: the limit of 4 keeps the first nine bytes, including the
  // four-byte emoji, and drops the "!".
  f.SetText("a\xC3\xA3\xC3\xA3\xF0\x9F\x9A\x97!");
  EXPECT_EQ(f.GetText(), "a\xC3\xA3\xC3\xA3\xF0\x9F\x9A\x97");
  // The byte E9 would open a three-byte sequence, but a space follows, so it counts as one
  // character and the cut falls right after it.
  f.SetText("Jos\xE9 Silva");  // Latin-1 typed in
  EXPECT_EQ(f.GetText(), "Jos\xE9");
}

TEST(Registry, WidgetFieldsAreSceneSettable) {
  UiTestWorld t;
  GameObject& o = t.Object("Bar");
  Image& img = o.AddComponent<Image>();
  Slider& s = o.AddComponent<Slider>();
  ObjectPathResolver resolver(o);
  auto& r = Registry::Global();
  r.SetField(img, "fillAmount", 0.5, resolver);
  r.SetField(img, "sprite", "bntSelecionado", resolver);
  r.SetField(s, "interactable", false, resolver);
  r.SetField(s, "direction", "TopToBottom", resolver);
  // An unknown direction name throws, and the earlier TopToBottom stays in place.
  EXPECT_THROW(r.SetField(s, "direction", "Sideways", resolver), FieldError);
  EXPECT_EQ(img.fillAmount, 0.5f);
  EXPECT_EQ(img.sprite, Sprite{"bntSelecionado"});
  EXPECT_FALSE(s.interactable);
  EXPECT_EQ(s.direction, SliderDirection::TopToBottom);
  // A sprite is written and dumped as its plain name, so the dump can be used as content again.
  EXPECT_EQ(r.Dump(img)["sprite"], "bntSelecionado");
}

}  // namespace
}  // namespace slammed
