// The console's command language on a small scene of widgets.
#include "app/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/prefs/memory_pref_store.h"
#include "platform/ui/panel_switch.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"

namespace slammed {
namespace {

// Builds one small scene that holds the cases the console must tell apart: a name used twice, a
// button that does not answer, and a closed panel with the button that opens it. Listeners turn
// input into effects a test can read, a tap count or a stored entry. Run feeds a script to the
// console and collects what it prints in `out`.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() : world(std::make_unique<MemoryPrefStore>()) {
    RegisterUiTypes();
    Scene& s = world.CreateScene("Menu");
    GameObject& panel = s.CreateObject("Oficina");
    auto& edit = s.CreateObject("bntEditar", &panel).AddComponent<Button>();
    edit.onClick.AddListener([this] { ++taps; });
    s.CreateObject("Label", &edit.gameObject()).AddComponent<Text>().text = "Edit";
    // Shares its name with the button under Garagem, so "skin1" alone is ambiguous. The full path
    // finds this one, which then refuses the tap.
    s.CreateObject("skin1", &panel).AddComponent<Button>().interactable = false;
    GameObject& other = s.CreateObject("Garagem");
    s.CreateObject("skin1", &other).AddComponent<Button>();
    auto& slider = s.CreateObject("SetFrontSuspension", &panel).AddComponent<Slider>();
    slider.onValueChanged.AddListener([this](float v) { world.Prefs().SetFloat("Front", v); });
    auto& name = s.CreateObject("InputName").AddComponent<InputField>();
    name.onEndEdit.AddListener([this](std::string t) { world.Prefs().SetString("PlayerName", t); });
    GameObject& hidden = s.CreateObject("Hidden");
    s.CreateObject("bntHidden", &hidden).AddComponent<Button>();
    hidden.SetActive(false);
    GameObject& abrir = s.CreateObject("Abrir");
    abrir.AddComponent<Button>();
    // This link from Abrir to the closed panel is what lets the error for bntHidden name the
    // button to tap.
    abrir.AddComponent<PanelSwitch>().show.push_back(&hidden);
  }

  // Returns 0 when every line succeeded and 1 when a line failed. Each call makes a new console,
  // but the world and `out` carry over from call to call.
  int Run(const std::string& script) {
    std::istringstream in(script);
    Console console(world, out);
    return console.Run(in);
  }

  World world;
  std::ostringstream out;
  int taps = 0;
};

// The typed text keeps one of its two leading blanks, as the first only separates it from the
// name. Commands that succeed print nothing, so `out` must stay empty.
TEST_F(ConsoleTest, TapsSlidesAndTypesOnNamedControls) {
  EXPECT_EQ(Run("tap bntEditar\n"
                "# a comment line\n"
                "slide SetFrontSuspension 0.25   # trailing comment\n"
                "type InputName  two words\n"),
            0)
      << out.str();
  EXPECT_EQ(taps, 1);
  EXPECT_FLOAT_EQ(world.Prefs().GetFloat("Front", -1), 0.25f);
  EXPECT_EQ(world.Prefs().GetString("PlayerName", "?"), " two words");
  EXPECT_EQ(out.str(), "");
}

// The edit still ends and reports its text when none is given. The fallback "?" tells a stored
// empty text from an entry that was never written.
TEST_F(ConsoleTest, TypingNothingStoresEmptyText) {
  EXPECT_EQ(Run("type InputName\n"), 0) << out.str();
  EXPECT_EQ(world.Prefs().GetString("PlayerName", "?"), "");
}

// Five lines fail in five ways, and each gives exactly one message. The script goes on after each,
// and the result of 1 remains although the last line succeeds.
TEST_F(ConsoleTest, BadLinesPrintOneErrorWithTheLineNumberAndGoOn) {
  EXPECT_EQ(Run("fly away\n"
                "tap skin1\n"
                "tap Oficina/skin1\n"
                "tap bntHidden\n"
                "slide SetFrontSuspension lots\n"
                "tap bntEditar\n"),
            1);
  EXPECT_EQ(taps, 1);  // the last line still ran
  std::string expected =
      "error: line 1: unknown command \"fly\" (try --help)\n"
      "error: line 2: \"skin1\" matches 2 controls: Oficina/skin1, Garagem/skin1\n"
      "error: line 3: Oficina/skin1 does not answer a tap\n"
      "error: line 4: \"bntHidden\" is not on screen: Hidden/bntHidden is in Hidden, which is closed (tap Abrir to "
      "open it)\n"
      "error: line 5: bad value \"lots\": expected a number\n";
  EXPECT_EQ(out.str(), expected);
}

// Out-of-range numbers and text that is no finite number get different messages, and `hold` obeys
// the same limit as `wait`. The limit is checked before any frame runs; otherwise 1e18 seconds
// would never end.
TEST_F(ConsoleTest, WaitsHaveALimitAndEveryTooLongOrBadDurationIsAClearError) {
  EXPECT_EQ(Run("wait 1e18\nwait 1e9\nwait 3600.5\nwait -1\nwait nan\nhold bntEditar 1e18\nwait 0.05\n"), 1);
  const std::string limit = "seconds lie in 0..3600 (an hour of game time at most), got ";
  EXPECT_EQ(out.str(), "error: line 1: " + limit + "1e18\n" + "error: line 2: " + limit + "1e9\n" +
                           "error: line 3: " + limit + "3600.5\n" + "error: line 4: " + limit + "-1\n" +
                           "error: line 5: bad seconds \"nan\": expected a number\n" + "error: line 6: " + limit +
                           "1e18\n");
  // 0.05 seconds at 60 frames a second are 3 frames, so the six rejected lines moved the world by
  // none.
  EXPECT_EQ(world.FrameCount(), 3);  // only the last wait ran: three frames
}

// A byte that is not valid UTF-8 is printed as a backslash, x and two hex digits, so one bad entry
// can't stop the listing or spoil the JSON.
TEST_F(ConsoleTest, TextThatIsNoUtf8IsPrintedEscapedAndEveryEntryIsListed) {
  world.Prefs().SetString("A", "ok");
  world.Prefs().SetString("PlayerName", "Jos\xE9 \xC3");  // Latin-1, then a cut sequence
  world.Prefs().SetString("Z", "S\xC3\xA3o");           // well-formed: printed as it is
  // Set without notifying, so the onEndEdit listener does not overwrite the PlayerName entry
  // prepared above.
  FindUiObject(world, "InputName").GetComponent<InputField>()->SetTextWithoutNotify("Jos\xE9");
  EXPECT_EQ(Run("prefs\nshow json\nshow\n"), 0) << out.str();
  const std::string s = out.str();
  EXPECT_NE(s.find(R"({"key":"A","kind":"text","value":"ok"})"), std::string::npos) << s;
  // JSON doubles the backslash of the escape, so two are expected here; the plain listing checked
  // last has one.
  EXPECT_NE(s.find(R"({"key":"PlayerName","kind":"text","value":"Jos\\xE9 \\xC3"})"), std::string::npos) << s;
  EXPECT_NE(s.find("{\"key\":\"Z\",\"kind\":\"text\",\"value\":\"S\xC3\xA3o\"}"), std::string::npos) << s;
  EXPECT_NE(s.find(R"("text":"Jos\\xE9")"), std::string::npos) << s;
  EXPECT_NE(s.find("input InputName \"Jos\\xE9\""), std::string::npos) << s;
}

// `show json` leaves out controls in closed panels, and `prefs Front` leaves out keys that do not
// match, such as carroEscolhido.
TEST_F(ConsoleTest, ShowListsVisibleControlsAndPrefsPrintsEntries) {
  world.Prefs().SetFloat("FrontSuspensionsDistance_0_0", 0.405f);
  world.Prefs().SetInt("carroEscolhido", 2);
  EXPECT_EQ(Run("show json\nprefs Front\nscene\nquit\ntap bntEditar\n"), 0);
  EXPECT_EQ(taps, 0);  // nothing runs after quit
  std::string s = out.str();
  // The button's text comes from the Text on its child object, not from the button itself.
  EXPECT_NE(s.find(R"({"interactable":true,"name":"bntEditar","path":"Oficina/bntEditar","text":"Edit","type":"button","visible":true})"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("bntHidden"), std::string::npos);
  // The stored float is printed in its short form, 0.405, not with the extra digits it gains when
  // widened to double.
  EXPECT_NE(s.find(R"({"key":"FrontSuspensionsDistance_0_0","kind":"float","value":0.405})"), std::string::npos) << s;
  EXPECT_EQ(s.find("carroEscolhido"), std::string::npos);
  EXPECT_NE(s.find("\nMenu\n"), std::string::npos);
}

// A front end adds its own commands to the shared set and steps the frames itself.
TEST_F(ConsoleTest, AddedCommandsRunBesideTheStandardOnesAndWaitUsesTheStepHook) {
  int frames = 0;
  ConsoleHooks hooks;
  // The hook takes over the stepping, so it must call Step itself or the waits would pass without
  // moving the world.
  hooks.step = [&](double dt) {
    ++frames;
    world.Step(dt);
  };
  Console console(world, out, hooks);
  std::vector<std::string> seen;
  console.Commands().Add("screenshot", {false, "screenshot FILE", "write the frame as a PNG",
                                        [&](Console& c, const std::vector<std::string>& args, std::string_view) {
                                          // A CommandError from an added command is reported like
                                          // a standard one, with the line number in front, and the
                                          // script continues.
                                          if (args.size() != 1) throw CommandError("usage: screenshot FILE");
                                          seen.push_back(args[0]);
                                          c.Out() << "wrote " << args[0] << "\n";
                                        }});
  std::istringstream in("screenshot a.png\nwait 0.5\ntap bntEditar\nscreenshot\n");
  EXPECT_EQ(console.Run(in), 1);
  EXPECT_EQ(seen, std::vector<std::string>{"a.png"});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(frames, 31);  // 30 for the wait, one after the tap
  EXPECT_EQ(out.str(), "wrote a.png\nerror: line 4: usage: screenshot FILE\n");
  // The help of this console includes the added command, while the static Help() knows only the
  // shared set.
  EXPECT_NE(console.CommandHelp().find("screenshot FILE"), std::string::npos);
  EXPECT_EQ(Console::Help().find("screenshot"), std::string::npos);
}

}  // namespace
}  // namespace slammed
