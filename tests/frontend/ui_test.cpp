// The window's widgets on small scenes: canvas fit, hit tests, pointer gestures through the
// engine's input, text entry, full-screen ads taking the pointer, and headless drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frontend/imgui_frame.h"
#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "platform/ads/ad_network.h"
#include "platform/engine/scene.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/types.h"
#include "platform/ui/widgets.h"

namespace slammed::frontend {
namespace {

TEST(UiView, FitsTheCanvasUniformlyAndMapsBothWays) {
  struct Case {
    float w, h, scale, originX, originY;
  } cases[] = {
      {1280, 720, 1, 0, 0},
      {640, 360, 0.5f, 0, 0},
      {1280, 1024, 1, 0, 152},   // taller: bands above and below
      {1920, 720, 1, 320, 0},    // wider: bands left and right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    UiView v = ViewForWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(v.scale, c.scale);
    EXPECT_FLOAT_EQ(v.origin.x, c.originX);
    EXPECT_FLOAT_EQ(v.origin.y, c.originY);
    // The canvas's lower-left corner is the bottom-left of the fitted area; y runs down in the window.
    Vec2 lowerLeft = v.ToWindow({0, 0});
    EXPECT_FLOAT_EQ(lowerLeft.x, c.originX);
    EXPECT_FLOAT_EQ(lowerLeft.y, c.originY + 720 * c.scale);
    Vec2 back = v.ToCanvas(v.ToWindow({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 456, 1e-3);
  }
  for (float bad : {0.0f, -5.0f, NAN, INFINITY}) EXPECT_EQ(ViewForWindow(bad, 720).scale, 0) << bad;
}

// A canvas with a few controls, laid out as the shipped scenes are.
class UiTest : public ::testing::Test {
 protected:
  UiTest() : world(std::make_unique<MemoryPrefStore>()) {
    RegisterUiTypes();
    scene = &world.CreateScene("Menu");
    canvas = &Rect("Canvas", nullptr, {0, 0}, {1280, 720});
    // A button at the canvas centre with its label as a child.
    GameObject& play = Rect("Correr", canvas, {0, 0}, {200, 60});
    play.AddComponent<Image>().SetSprite("UI/Botao");
    play.AddComponent<Button>().onClick.AddListener([this] { ++plays; });
    Rect("Label", &play, {0, 0}, {200, 60}).AddComponent<Text>().text = "Correr";
    // A slider 300 wide whose left end is at canvas x 340 (centre 490).
    GameObject& s = Rect("Volume", canvas, {-150, -200}, {300, 30});
    slider = &s.AddComponent<Slider>();
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    // A horizontal list of three pages with a button on the first.
    GameObject& list = Rect("Lista", canvas, {0, 200}, {400, 100});
    scroll = &list.AddComponent<ScrollRect>();
    GameObject& content = Rect("Conteudo", &list, {400, 0}, {1200, 100});
    scroll->content = *content.GetComponent<RectTransform>();
    scroll->vertical = false;
    scroll->inertia = false;
    Rect("Item0", &content, {-400, 0}, {380, 90}).AddComponent<Button>().onClick.AddListener([this] { ++items; });
    Rect("Item1", &content, {0, 0}, {380, 90}).AddComponent<Button>().onClick.AddListener([this] { ++items; });
    // A text field for the player's name.
    GameObject& nameField = Rect("playerName", canvas, {-480, 320}, {300, 50});
    field = &nameField.AddComponent<InputField>();
    field->characterLimit = 8;
    field->onEndEdit.AddListener([this](std::string t) { ended.push_back(t); });
    world.Step(1.0 / 60);
  }

  GameObject& Rect(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    GameObject& o = scene->CreateObject(name, parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchoredPosition = pos;
    rt.size = size;
    return o;
  }

  // Pointer events at canvas points, in a 640 x 360 window (half scale).
  void At(PointerEvent::Kind kind, Vec2 canvasPoint) {
    UiView v = ViewForWindow(640, 360);
    Vec2 w = v.ToWindow(canvasPoint);
    HandlePointer(world, {kind, w.x, w.y}, 640, 360);
  }
  void TapAt(Vec2 p) {
    At(PointerEvent::Down, p);
    At(PointerEvent::Up, p);
  }

  World world;
  Scene* scene;
  GameObject* canvas;
  Slider* slider;
  ScrollRect* scroll;
  InputField* field;
  int plays = 0, items = 0;
  std::vector<float> changes;
  std::vector<std::string> ended;
};

TEST_F(UiTest, HitTestFindsTheTopmostControlAndSkipsPicturesHiddenObjectsAndClippedItems) {
  GameObject* play = scene->Find("Canvas/Correr");
  // The label over the button does not catch the pointer; the button does.
  EXPECT_EQ(HitTest(world, {640, 360}), play);
  EXPECT_EQ(HitTest(world, {745, 360}), nullptr);  // just outside its 200 x 60
  // A picture laid over the button does not block it; a control laid over it wins.
  Rect("Overlay", canvas, {0, 0}, {300, 100}).AddComponent<Image>();
  EXPECT_EQ(HitTest(world, {640, 360}), play);
  GameObject& cover = Rect("Cover", canvas, {50, 0}, {100, 60});
  cover.AddComponent<Button>();
  EXPECT_EQ(HitTest(world, {680, 360}), &cover);
  EXPECT_EQ(HitTest(world, {600, 360}), play);
  cover.SetActive(false);
  EXPECT_EQ(HitTest(world, {680, 360}), play);
  // The list's first item is under the pointer; its second lies past the list's viewport, clipped.
  EXPECT_EQ(HitTest(world, {640, 560}), scene->Find("Canvas/Lista/Conteudo/Item0"));
  EXPECT_EQ(HitTest(world, {900, 560}), nullptr);
  EXPECT_EQ(HitTest(world, {835, 560}), scene->Find("Canvas/Lista"));  // the list itself, beside the item
}

TEST_F(UiTest, ATapClicksOnceAndAPressThatMovesIsADragNotATap) {
  TapAt({640, 360});
  EXPECT_EQ(plays, 1);
  // Wandering less than the tap distance is still a tap.
  At(PointerEvent::Down, {640, 360});
  At(PointerEvent::Move, {645, 362});
  At(PointerEvent::Up, {645, 362});
  EXPECT_EQ(plays, 2);
  // A drag on the list's item scrolls the list and does not press the item.
  float before = scroll->NormalizedPosition().x;
  At(PointerEvent::Down, {640, 560});
  EXPECT_TRUE(world.Input().pointerHeld == false);  // nothing taken yet: it may still be a tap
  At(PointerEvent::Move, {600, 560});
  EXPECT_TRUE(world.Input().pointerHeld);
  At(PointerEvent::Move, {440, 560});
  At(PointerEvent::Up, {440, 560});
  EXPECT_FALSE(world.Input().pointerHeld);
  EXPECT_EQ(items, 0);
  EXPECT_NEAR(scroll->NormalizedPosition().x - before, 200.0f / 800.0f, 1e-4);
  EXPECT_TRUE(PointerOnUi(world, 320, 180, 640, 360));
  // Taps outside every control do nothing.
  TapAt({10, 10});
  EXPECT_EQ(plays, 2);
}

// A hold-to-rev pedal is pressed while the pointer is down; a tap on it presses and releases once
// and clicks once. A toggle flips on a tap.
TEST_F(UiTest, PressHandlersHoldWhileThePointerIsDownAndTogglesFlipOnATap) {
  GameObject& pedal = Rect("Pedal", canvas, {400, 0}, {100, 100});
  auto& trigger = pedal.AddComponent<PointerTrigger>();
  std::vector<std::string> seen;
  trigger.onPointerDown.AddListener([&] { seen.push_back("down"); });
  trigger.onPointerUp.AddListener([&] { seen.push_back("up"); });
  pedal.AddComponent<Button>().onClick.AddListener([&] { seen.push_back("click"); });
  auto& neon = Rect("Neon", canvas, {-400, 0}, {200, 40}).AddComponent<Toggle>();
  world.Step(1.0 / 60);
  At(PointerEvent::Down, {1040, 360});
  EXPECT_TRUE(trigger.Pressed());
  world.Run(0.5);  // held while the game runs
  EXPECT_TRUE(trigger.Pressed());
  At(PointerEvent::Up, {1040, 360});
  EXPECT_FALSE(trigger.Pressed());
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
  TapAt({240, 360});
  EXPECT_TRUE(neon.IsOn());
  TapAt({240, 360});
  EXPECT_FALSE(neon.IsOn());
}

TEST_F(UiTest, SliderJumpsToThePressAndFollowsTheDragThroughItsHandlers) {
  At(PointerEvent::Down, {340 + 75, 160});  // a quarter along the track
  EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
  At(PointerEvent::Move, {340 + 150, 160});
  At(PointerEvent::Move, {340 + 225, 160});
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  At(PointerEvent::Move, {2000, 160});  // past the end: clamped
  At(PointerEvent::Up, {2000, 160});
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  // A slider that is not interactable does not move.
  slider->SetInteractable(false);
  At(PointerEvent::Down, {340, 160});
  At(PointerEvent::Move, {400, 160});
  At(PointerEvent::Up, {400, 160});
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

TEST_F(UiTest, NothingPassesUnderAFullScreenAdAndAGestureItInterruptsEndsWithoutATap) {
  AdSettings settings;
  settings.loadDelaySeconds = 0;
  settings.interstitialSeconds = 2;
  AdNetwork ads(world, settings);
  auto ad = ads.CreateInterstitial("unit");
  ad->LoadAd({});
  world.Step(1.0 / 60);
  // A press that began before the ad.
  At(PointerEvent::Down, {340, 160});
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
  EXPECT_FALSE(PointerOnUi(world, 10, 350, 640, 360));  // nothing there: the window's own
  ad->Show();
  ASSERT_EQ(ads.FullScreen(), AdFormat::Interstitial);
  EXPECT_TRUE(PointerOnUi(world, 10, 350, 640, 360));  // the ad takes it
  At(PointerEvent::Move, {500, 160});
  EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
  EXPECT_FALSE(world.Input().pointerHeld);
  TapAt({640, 360});
  TapAt({640, 360});
  EXPECT_EQ(plays, 0);
  {
    HeadlessImGui imgui(640, 360);
    DrawUi(world, imgui.List(), 640, 360);  // the ad's panel and countdown draw over everything
    EXPECT_GT(imgui.List().VtxBuffer.Size, 0);
  }
  world.Run(2.1);
  ASSERT_EQ(ads.FullScreen(), AdFormat::None);
  TapAt({640, 360});
  EXPECT_EQ(plays, 1);
  // Typing under an ad goes nowhere; an edit begun before it waits for it to close.
  TapAt({160, 680});
  HandleText(world, "Ana");
  ad->LoadAd({});
  world.Step(1.0 / 60);
  ad->Show();
  ASSERT_EQ(ads.FullScreen(), AdFormat::Interstitial);
  HandleText(world, "Z");
  HandleKey(world, UiKey::Enter);
  EXPECT_TRUE(ended.empty());
  world.Run(2.1);
  HandleKey(world, UiKey::Enter);
  EXPECT_EQ(ended, std::vector<std::string>{"Ana"});
}

TEST_F(UiTest, TypingEditsTheTappedFieldAndEnterEndsTheEdit) {
  HandleText(world, "ignored");  // no field is being edited
  EXPECT_FALSE(EditingText(world));
  TapAt({160, 680});
  ASSERT_TRUE(EditingText(world));
  HandleText(world, "Jos\xC3\xA9");  // "José"
  HandleText(world, "\xFF\xC3");      // invalid bytes are dropped
  HandleText(world, "\n");             // so are control characters
  HandleKey(world, UiKey::Backspace);  // removes the whole "é"
  HandleText(world, "\xC3\xA9 Zu\xC3\xA9");  // reaches the limit of 8 characters (10 bytes)
  HandleText(world, "\xC3\xA9");      // would pass the limit: not taken
  EXPECT_EQ(field->GetText(), "");    // the field gets the text when the edit ends
  HandleKey(world, UiKey::Enter);
  EXPECT_FALSE(EditingText(world));
  EXPECT_EQ(field->GetText(), "Jos\xC3\xA9 Zu\xC3\xA9");
  EXPECT_EQ(ended, std::vector<std::string>{"Jos\xC3\xA9 Zu\xC3\xA9"});
  // Escape drops an edit; a tap elsewhere ends one.
  TapAt({160, 680});
  HandleText(world, "X");
  HandleKey(world, UiKey::Escape);
  EXPECT_EQ(field->GetText(), "Jos\xC3\xA9 Zu\xC3\xA9");
  TapAt({160, 680});
  HandleKey(world, UiKey::Backspace);
  TapAt({640, 360});
  EXPECT_EQ(field->GetText(), "Jos\xC3\xA9 Zu");
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiTest, DrawingReadsTheWorldOnlyAndCoversEveryWidgetKind) {
  GameObject& t = Rect("Neon", canvas, {300, 0}, {200, 40});
  t.AddComponent<Image>().SetSprite("UI/Caixa");
  t.AddComponent<Toggle>().SetIsOnWithoutNotify(true);
  t.AddComponent<Text>().text = "Instalar neon";
  Rect("cadeado", canvas, {-300, 0}, {100, 100}).AddComponent<Image>().SetSprite("UI/Cadeado");
  auto& bar = Rect("loadingBar", canvas, {0, -300}, {600, 30}).AddComponent<Image>();
  bar.SetSprite("UI/Barra");
  bar.fillAmount = 0.4f;
  Rect("Roda3", canvas, {-500, -100}, {100, 100}).AddComponent<Image>().SetSprite("Oficina/Roda3");
  Rect("box", canvas, {500, -100}, {100, 100}).AddComponent<ColorBox>();
  Rect("bar", canvas, {500, 200}, {20, 200}).AddComponent<Scrollbar>().direction = SliderDirection::BottomToTop;
  Rect("Aviso", canvas, {0, 100}, {300, 40}).AddComponent<Text>().text = "Pista bloqueada: vença a corrida anterior para liberar.";
  world.Step(1.0 / 60);
  TapAt({160, 680});  // editing shows the caret
  At(PointerEvent::Move, {640, 360});  // hovering the button
  long long frame = world.FrameCount();
  float value = slider->Value();
  HeadlessImGui imgui(640, 360);
  DrawUi(world, imgui.List(), 640, 360);
  const ImDrawList& list = imgui.List();
  ASSERT_GT(list.VtxBuffer.Size, 500);
  for (const ImDrawVert& v : list.VtxBuffer) ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
  EXPECT_EQ(world.FrameCount(), frame);
  EXPECT_EQ(slider->Value(), value);
  EXPECT_TRUE(changes.empty());
  // A degenerate window draws nothing.
  int before = list.VtxBuffer.Size;
  DrawUi(world, imgui.List(), 0, 0);
  EXPECT_EQ(imgui.List().VtxBuffer.Size, before);
}

}  // namespace
}  // namespace slammed::frontend
