// The console's commands: player input on named controls, running the game, and readouts.
#include "app/console.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <istream>
#include <ostream>
#include <sstream>

#include "app/console_line.h"
#include "platform/core/utf8.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/panel_switch.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/widgets.h"

namespace slammed {
namespace {

// Turns text lines into actions on a running world and prints the results. Run reads the lines and
// hands each to RunLine, which parses it, finds its command, calls it and turns an exception into
// one error line, so a bad line does not end the run. Commands that act on a control resolve its
// name through One, which accepts a single visible match. Wait runs the frames, and quit_ carries
// a request to stop from a command or a frame back to the loop in Run.
double Number(const std::string& word, std::string_view what) {
  double v = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars stops at the first character it cannot use, so the end test is what refuses "1.5x".
  // It also reads "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
    throw CommandError("bad " + std::string(what) + " \"" + word + "\": expected a number");
  return v;
}

// Every string in `j` with the bytes that are no UTF-8 written as \xHH, so stored text from
// anywhere prints (a Latin-1 name would make the JSON writer throw).
void MakePrintable(Json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (!utf8::Valid(s)) j = utf8::Printable(s);
  } else if (j.is_structured()) {
    for (auto& e : j) MakePrintable(e);
  }
}

// Takes its argument by value so that the rewriting of invalid bytes touches the printed copy and
// not the caller's data.
std::string Dump(Json j) {
  MakePrintable(j);
  return j.dump();
}

// Seconds of game time for `wait`, `hold` and `drive`: 0 up to Console::kMaxWaitSeconds.
double Seconds(const std::string& word) {
  double s = Number(word, "seconds");
  // Number has already refused NaN, which would pass this test because both comparisons would be
  // false.
  if (s < 0 || s > Console::kMaxWaitSeconds)
    throw CommandError("seconds lie in 0.." + std::to_string(static_cast<int>(Console::kMaxWaitSeconds)) +
                       " (an hour of game time at most), got " + word);
  return s;
}

bool OnOff(const std::string& word) {
  if (word == "on") return true;
  if (word == "off") return false;
  throw CommandError("expected on or off, got \"" + word + "\"");
}

void Arity(const std::vector<std::string>& args, std::size_t min, std::size_t max, std::string_view usage) {
  if (args.size() < min || args.size() > max) throw CommandError("usage: " + std::string(usage));
}

// A control is a widget the player can see: every input widget, and labels.
bool IsControl(const GameObject& o) {
  for (auto& c : o.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    Component* p = c.get();
    if (dynamic_cast<Selectable*>(p) || dynamic_cast<ColorPickerWidget*>(p) || dynamic_cast<ScrollRect*>(p) ||
        dynamic_cast<Text*>(p))
      return true;
  }
  return false;
}

// A widget a player could use once it is shown, whatever its current state.
bool IsControlKind(const GameObject& o) {
  // Unlike IsControl, this does not ask whether the component is active: it is used on objects in
  // closed sections, which would fail that question.
  for (auto& c : o.Components()) {
    Component* p = c.get();
    if (dynamic_cast<Selectable*>(p) || dynamic_cast<ColorPickerWidget*>(p) || dynamic_cast<ScrollRect*>(p) ||
        dynamic_cast<Text*>(p))
      return true;
  }
  return false;
}

void CollectControls(GameObject& o, std::vector<GameObject*>& out) {
  // An inactive object cuts off its whole subtree. The others are added before their children,
  // which gives the order in which the controls are listed.
  if (!o.ActiveInHierarchy()) return;
  if (IsControl(o)) out.push_back(&o);
  for (auto& ch : o.Children()) CollectControls(*ch, out);
}

bool PathMatches(std::string_view path, std::string_view name) {
  if (path == name) return true;
  // The character before the suffix has to be a slash, so a name matches whole path parts. For
  // "PainelSkins/skin1" and "skin1" the index is 17 - 5 - 1 = 11, the slash; "kin1" lands on the
  // "s" and fails. The size test keeps the index from going below zero.
  return path.size() > name.size() && path.ends_with(name) && path[path.size() - name.size() - 1] == '/';
}

std::string Fixed(double v) {
  std::ostringstream s;
  // Without std::fixed this means six significant digits, not six decimals: 1234.5678 prints as
  // 1234.57 and 0.405 stays 0.405.
  s << std::setprecision(6) << v;
  return s.str();
}

// The label a button or toggle shows: its own text, or the first text below it.
const Text* LabelOf(const GameObject& o) {
  if (auto* t = o.GetComponent<Text>()) return t;
  return o.GetComponentInChildren<Text>();
}

struct ControlView {
  std::string type;
  bool interactable = true;
  std::optional<std::string> text;
  std::optional<Json> value;
};

ControlView Describe(const GameObject& o) {
  ControlView v;
  // The order of these tests decides the type of an object that carries several widgets: a button
  // with a Text on the same object is a button. What none of them recognises is reported as text.
  if (auto* b = o.GetComponent<Button>()) {
    v.type = "button";
    v.interactable = b->IsInteractable();
  } else if (auto* t = o.GetComponent<Toggle>()) {
    v.type = "toggle";
    v.interactable = t->IsInteractable();
    v.value = t->IsOn();
  } else if (auto* s = o.GetComponent<Slider>()) {
    v.type = "slider";
    v.interactable = s->IsInteractable();
    v.value = FloatJson(s->Value());
  } else if (auto* sb = o.GetComponent<Scrollbar>()) {
    v.type = "scrollbar";
    v.interactable = sb->IsInteractable();
    v.value = FloatJson(sb->Value());
  } else if (auto* in = o.GetComponent<InputField>()) {
    v.type = "input";
    v.interactable = in->IsInteractable();
    v.text = in->GetText();
  } else if (auto* p = o.GetComponent<ColorPickerWidget>()) {
    v.type = "colorpicker";
    Color c = p->CurrentColor();
    v.value = Json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
  } else if (auto* r = o.GetComponent<ScrollRect>()) {
    v.type = "scroll";
    Vec2 n = r->NormalizedPosition();
    v.value = Json::array({FloatJson(n.x), FloatJson(n.y)});
  } else {
    v.type = "text";
    v.interactable = false;
  }
  // An input field has its text set by now, even if that text is empty, so a label below it is not
  // shown in its place. Sliders, scrollbars, scroll views and colour pickers report a value and no
  // label.
  if (!v.text && v.type != "colorpicker" && v.type != "scroll" && v.type != "slider" && v.type != "scrollbar")
    if (const Text* label = LabelOf(o)) v.text = label->text;
  return v;
}

std::string ValueText(const Json& j) {
  // Uses the same words the toggle command accepts, so a printed state can be typed back.
  if (j.is_boolean()) return j.get<bool>() ? "on" : "off";
  if (j.is_number_float()) return Fixed(j.get<double>());
  return Dump(j);
}

}  // namespace

Json FloatJson(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return f;
  double d = 0;
  // Reading the short text back as a double gives the double nearest to those digits. For 0.1f the
  // text is "0.1" and the JSON shows 0.1, where widening the float directly would show
  // 0.10000000149011612.
  std::from_chars(buf, end, d);
  return d;
}

void CommandRegistry::Add(std::string name, Command command) {
  commands_.insert_or_assign(std::move(name), std::move(command));
}

const Command* CommandRegistry::Find(std::string_view name) const {
  // The map's transparent comparison allows a lookup by string_view without building a string. Map
  // nodes do not move, so the pointer returned stays valid when other commands are added.
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::string CommandRegistry::Help() const {
  std::ostringstream s;
  s << "Commands (one a line; # starts a comment):\n";
  // setw pads just the next item, the usage text, to 32 columns. A usage of 32 characters or more
  // is not cut, but leaves no gap before its help.
  for (auto& [name, cmd] : commands_) s << "  " << std::left << std::setw(32) << cmd.usage << cmd.help << "\n";
  s << "NAME is a control's name or a path suffix such as PainelSkins/skin1, matched against the visible controls.\n";
  return s.str();
}

// The world and the stream are kept as pointers and have to outlive the console; the hooks and
// commands become its own.
Console::Console(World& world, std::ostream& out, ConsoleHooks hooks, CommandRegistry commands)
    : world_(&world), out_(&out), hooks_(std::move(hooks)), commands_(std::move(commands)) {}

CommandRegistry Console::StandardCommands() {
  using A = const Args&;
  using R = std::string_view;
  // Built on the first call and copied into a new registry on each call, so a front end that adds
  // or replaces a command changes its own set and not this table. The leading flag of an entry
  // makes RunLine test for a covered screen before the command and run one frame after it.
  static const std::map<std::string, Command, std::less<>> commands = {
      {"tap", {true, "tap NAME", "tap a visible, interactable button or toggle",
               [](Console& c, A a, R) {
                 Arity(a, 1, 1, "tap NAME");
                 // The typed word may be just the end of a path, so the control it resolves to is
                 // passed on by its full path.
                 GameObject& o = c.One(a[0]);
                 if (!Tap(*c.world_, o.Path())) throw CommandError(a[0] + " does not answer a tap");
               }}},
      {"slide", {true, "slide NAME VALUE", "move a slider to VALUE",
                 [](Console& c, A a, R) {
                   Arity(a, 2, 2, "slide NAME VALUE");
                   float v = static_cast<float>(Number(a[1], "value"));
                   GameObject& o = c.One(a[0]);
                   // The type is tested before the call so that a false result from SetSlider can
                   // be reported as a control that is not interactable. The toggle and type
                   // commands follow the same order.
                   if (!o.GetComponent<Slider>()) throw CommandError(a[0] + " is not a slider");
                   if (!SetSlider(*c.world_, o.Path(), v)) throw CommandError(a[0] + " is not interactable");
                 }}},
      {"toggle", {true, "toggle NAME on|off", "switch a toggle",
                  [](Console& c, A a, R) {
                    Arity(a, 2, 2, "toggle NAME on|off");
                    bool on = OnOff(a[1]);
                    GameObject& o = c.One(a[0]);
                    if (!o.GetComponent<Toggle>()) throw CommandError(a[0] + " is not a toggle");
                    if (!SetToggle(*c.world_, o.Path(), on)) throw CommandError(a[0] + " is not interactable");
                  }}},
      {"type", {true, "type NAME TEXT", "type TEXT into a text field (the rest of the line) and end the edit",
                [](Console& c, A a, R rest) {
                  // There is no upper limit because the text may hold several words: "type nome a
                  // b c" arrives as four arguments. The text itself is taken from rest, not put
                  // together from the arguments.
                  if (a.empty()) throw CommandError("usage: type NAME TEXT");
                  GameObject& o = c.One(a[0]);
                  if (!o.GetComponent<InputField>()) throw CommandError(a[0] + " is not a text field");
                  if (!TypeText(*c.world_, o.Path(), std::string(rest)))
                    throw CommandError(a[0] + " is not interactable");
                }}},
      {"pick", {true, "pick NAME R G B A", "set a colour picker's colour (channels 0..1)",
                [](Console& c, A a, R) {
                  Arity(a, 5, 5, "pick NAME R G B A");
                  Color col{};
                  // Lists the channels in the order they are typed, so a[1] fills r and a[4] fills
                  // the alpha. All four are checked before the picker is looked up, so a bad
                  // channel leaves its colour unchanged.
                  float* ch[] = {&col.r, &col.g, &col.b, &col.a};
                  for (int i = 0; i < 4; ++i) {
                    double v = Number(a[1 + i], "channel");
                    if (v < 0 || v > 1) throw CommandError("colour channels lie in 0..1, got " + a[1 + i]);
                    *ch[i] = static_cast<float>(v);
                  }
                  GameObject& o = c.One(a[0]);
                  auto* picker = o.GetComponent<ColorPickerWidget>();
                  if (!picker) throw CommandError(a[0] + " is not a colour picker");
                  c.world_->Guard("pick " + a[0], [&] { picker->SetCurrentColor(col); });
                }}},
      {"swipe", {true, "swipe NAME left|right|up|down", "a quick swipe on a paged view or list",
                 [](Console& c, A a, R) {
                   Arity(a, 2, 2, "swipe NAME left|right|up|down");
                   Vec2 d{};
                   if (a[1] == "left") d = {-150, 0};
                   else if (a[1] == "right") d = {150, 0};
                   else if (a[1] == "up") d = {0, 150};
                   else if (a[1] == "down") d = {0, -150};
                   else throw CommandError("expected left, right, up or down, got \"" + a[1] + "\"");
                   GameObject& o = c.One(a[0]);
                   Vec2 from{0, 0};
                   // The swipe starts at half the control's size, or at (0, 0) without a
                   // RectTransform, and moves 150 units. On a control of 200 by 100, "left" goes
                   // from (100, 50) to (-50, 50); "up" raises y.
                   if (auto* r = o.GetComponent<RectTransform>()) from = {r->size.x / 2, r->size.y / 2};
                   if (!Drag(*c.world_, o.Path(), from, {from.x + d.x, from.y + d.y}, 0.1))
                     throw CommandError(a[0] + " does not take a swipe");
                 }}},
      {"hold", {false, "hold NAME SECONDS", "hold a control (a pedal) down while the game runs",
                [](Console& c, A a, R) {
                  Arity(a, 2, 2, "hold NAME SECONDS");
                  double s = Seconds(a[1]);
                  // hold and drive are registered without the input flag because their time passes
                  // inside the command. RunLine therefore makes no cover test and adds no frame
                  // for them, and the test has to be made here.
                  c.Uncovered();
                  GameObject& o = c.One(a[0]);
                  // The press begins before Wait and ends after it, so the frames in between run
                  // with the control held down.
                  PointerDrag press(*c.world_, o.Path(), {0, 0});
                  c.Wait(s);
                  press.End();
                }}},
      {"drive", {false, "drive THROTTLE STEER SECONDS", "drive the player's car (throttle -1..1, steer -1..1)",
                 [](Console& c, A a, R) {
                   Arity(a, 3, 3, "drive THROTTLE STEER SECONDS");
                   double t = Number(a[0], "throttle"), st = Number(a[1], "steer");
                   if (t < -1 || t > 1 || st < -1 || st > 1) throw CommandError("throttle and steer lie in -1..1");
                   double s = Seconds(a[2]);
                   // Calling an empty std::function would throw bad_function_call, whose message
                   // tells the player nothing, so an unset hook is reported here first.
                   if (!c.hooks_.drive) throw CommandError("there is no car to drive here");
                   c.Uncovered();
                   // The seconds go to the hook, and no Wait follows.
                   c.hooks_.drive(static_cast<float>(t), static_cast<float>(st), s);
                 }}},
      {"autopilot", {false, "autopilot on|off", "the player's car follows the racing line",
                     [](Console& c, A a, R) {
                       Arity(a, 1, 1, "autopilot on|off");
                       bool on = OnOff(a[0]);
                       if (!c.hooks_.autopilot) throw CommandError("there is no car to drive here");
                       c.hooks_.autopilot(on);
                     }}},
      {"wait", {false, "wait SECONDS", "run the game for SECONDS (0..3600) of game time at 60 frames per second",
                [](Console& c, A a, R) {
                  Arity(a, 1, 1, "wait SECONDS");
                  c.Wait(Seconds(a[0]));
                }}},
      {"show", {false, "show [json]", "what the screen shows: the scene, the banner and ads, the cars, every visible control",
                [](Console& c, A a, R) {
                  Arity(a, 0, 1, "show [json]");
                  if (a.size() == 1 && a[0] != "json") throw CommandError("usage: show [json]");
                  c.Show(a.size() == 1);
                }}},
      {"car", {false, "car", "the current car's record as one JSON object",
               [](Console& c, A a, R) {
                 Arity(a, 0, 0, "car");
                 c.ShowCar();
               }}},
      {"prefs", {false, "prefs [PREFIX]", "the stored entries whose key starts with PREFIX, one JSON object a line",
                 [](Console& c, A a, R) {
                   Arity(a, 0, 1, "prefs [PREFIX]");
                   c.ShowPrefs(a.empty() ? std::string_view() : std::string_view(a[0]));
                 }}},
      {"scene", {false, "scene", "the loaded scene's name",
                 [](Console& c, A a, R) {
                   Arity(a, 0, 0, "scene");
                   Scene* s = c.world_->ActiveScene();
                   *c.out_ << (s ? s->Name() : std::string()) << "\n";
                 }}},
      {"quit", {false, "quit", "end the game",
                [](Console& c, A a, R) {
                  Arity(a, 0, 0, "quit");
                  // Run tests this flag before it reads again, so the lines after "quit" are not
                  // executed.
                  c.quit_ = true;
                }}},
  };
  CommandRegistry registry;
  for (auto& [name, cmd] : commands) registry.Add(name, cmd);
  return registry;
}

std::string Console::Help() { return StandardCommands().Help(); }

std::string Console::CommandHelp() const { return commands_.Help(); }

int Console::Run(std::istream& in, bool prompt) {
  int failures = 0;
  std::string line;
  int number = 0;
  while (!quit_) {
    if (prompt) *out_ << "> " << std::flush;
    if (!std::getline(in, line)) break;
    // Blank and comment lines are counted too, so the number in an error message is the line's
    // position in the input.
    ++number;
    if (!RunLine(line, number)) ++failures;
    // Asked after each line as well as inside Wait, so a quit request is noticed even when the
    // line ran no frames.
    if (hooks_.quitRequested && hooks_.quitRequested()) quit_ = true;
  }
  out_->flush();
  return failures == 0 ? 0 : 1;
}

bool Console::RunLine(std::string_view line, int lineNumber) {
  ConsoleLine parsed = ParseConsoleLine(line);
  const std::vector<std::string>& words = parsed.words;
  // A line without words counts as a success and runs no frame.
  if (words.empty()) return true;
  std::string_view rest = parsed.rest;
  const Command* command = commands_.Find(words[0]);
  // The unknown-command error is thrown inside the try so that it is printed and counted like the
  // others. Catching std::exception means that an engine or standard library error reaching this
  // point fails the line instead of ending the console.
  try {
    if (!command) throw CommandError("unknown command \"" + words[0] + "\" (try --help)");
    Args args(words.begin() + 1, words.end());
    // Tested before the command runs, so under a full-screen ad the player reads about the ad even
    // if the control's name is wrong too.
    if (command->input) Uncovered();
    command->run(*this, args, rest);
    // A player's input lands inside a frame and the screen shows the frame after it.
    if (command->input) Wait(1.0 / 60.0);
    return true;
  } catch (const std::exception& e) {
    *out_ << "error: line " << lineNumber << ": " << e.what() << "\n";
    return false;
  }
}

std::vector<GameObject*> Console::VisibleControls() const {
  // Collected anew on each call, since a command or a frame can show, hide or remove objects. The
  // pointers are not for keeping across a frame.
  std::vector<GameObject*> out;
  for (Scene* s : world_->LoadedScenes())
    for (auto& root : s->Roots()) CollectControls(*root, out);
  return out;
}

std::vector<GameObject*> Console::Match(std::string_view name) const {
  std::vector<GameObject*> out;
  for (GameObject* o : VisibleControls())
    if (PathMatches(o->Path(), name)) out.push_back(o);
  return out;
}

GameObject& Console::One(std::string_view name) const {
  auto found = Match(name);
  // Several matches are an error, not a choice of the first: if A/skin1 and B/skin1 are both
  // visible, "skin1" fails and lists both, while "A/skin1" selects one.
  if (found.size() == 1) return *found[0];
  if (found.empty()) {
    // List the visible controls whose name contains the asked-for text, to help the player.
    std::string msg = "no visible control matches \"" + std::string(name) + "\"";
    std::string near;
    // Keeps the part after the last slash, or the whole name if it has none: "PainelSkins/skin1"
    // gives "skin1". A wrong parent in the path can thus still produce useful candidates.
    std::string leaf(name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1));
    for (GameObject* o : VisibleControls())
      if (o->Name().find(leaf) != std::string::npos) near += (near.empty() ? "" : ", ") + o->Path();
    if (!near.empty()) msg += "; candidates: " + near;
    // A control that exists in a closed section: say where it is and what opens that section.
    std::vector<GameObject*> hidden;
    for (Scene* s : world_->LoadedScenes())
      for (auto& root : s->Roots()) CollectHiddenControls(*root, name, hidden);
    // Assigned, not appended: the place of the control that was asked for replaces the list of
    // similar names.
    if (!hidden.empty()) msg = "\"" + std::string(name) + "\" is not on screen: " + WhereHidden(hidden);
    throw CommandError(msg);
  }
  std::string msg = "\"" + std::string(name) + "\" matches " + std::to_string(found.size()) + " controls:";
  for (std::size_t i = 0; i < found.size(); ++i) msg += (i ? ", " : " ") + found[i]->Path();
  throw CommandError(msg);
}

void Console::CollectHiddenControls(GameObject& o, std::string_view name, std::vector<GameObject*>& out) const {
  // The search goes on below inactive objects, where CollectControls stops, because the controls
  // wanted here sit inside them.
  if (!o.ActiveInHierarchy() && IsControlKind(o) && PathMatches(o.Path(), name)) out.push_back(&o);
  for (auto& ch : o.Children()) CollectHiddenControls(*ch, name, out);
}

std::string Console::WhereHidden(const std::vector<GameObject*>& hidden) const {
  std::string msg;
  for (GameObject* o : hidden) {
    // The outermost hidden object holding the control is the section to open first.
    GameObject* section = nullptr;
    // The walk runs up to the root and overwrites section at each object that is itself switched
    // off, so the outermost one remains. For Menu/Painel/Aba/skin1 with Painel and Aba both off,
    // the result is Painel. It relies on the control being inactive in the hierarchy, so that at
    // least one object on the way is off.
    for (GameObject* a = o; a; a = a->Parent())
      if (!a->ActiveSelf()) section = a;
    if (!msg.empty()) msg += "; ";
    if (section == o) {
      msg += o->Path() + " exists but is hidden";
    } else {
      msg += o->Path() + " is in " + section->Path() + ", which is closed";
    }
    // The controls whose panel switch shows that section.
    std::string openers;
    for (Scene* s : world_->LoadedScenes())
      for (auto& root : s->Roots()) {
        std::vector<GameObject*> stack{root.get()};
        while (!stack.empty()) {
          GameObject* g = stack.back();
          stack.pop_back();
          // A switch counts if it shows exactly this section and its own object is active, since a
          // player could not tap a hidden one. Several openers are joined with "or".
          for (PanelSwitch* sw : g->GetComponents<PanelSwitch>())
            for (const Ref<GameObject>& shown : sw->show)
              if (shown.get() == section && g->ActiveInHierarchy())
                openers += (openers.empty() ? "" : " or ") + g->Path();
          for (auto& ch : g->Children()) stack.push_back(ch.get());
        }
      }
    if (!openers.empty()) msg += " (tap " + openers + " to open it)";
  }
  return msg;
}

void Console::Uncovered() const {
  if (ScreenCovered(*world_))
    throw CommandError("the " + world_->Input().screenCover + " covers the screen: nothing under it takes input");
}

void Console::Wait(double seconds) {
  const double dt = 1.0 / 60.0;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(seconds >= 0 && seconds <= kMaxWaitSeconds))
    throw CommandError("a wait lies in 0.." + std::to_string(static_cast<int>(kMaxWaitSeconds)) + " seconds");
  // Rounds to the nearest whole frame: 0.1 seconds gives 6 frames, 0.01 gives 1 and 0.008 gives
  // none. Rounding also keeps the 1.0 / 60.0 that RunLine passes at one frame, whatever the last
  // bit of the product.
  const long frames = std::lround(seconds * 60.0);
  for (long i = 0; i < frames; ++i) {
    // The hook replaces the world's own step. Calling both would advance the game twice in a
    // frame.
    if (hooks_.step) hooks_.step(dt);
    else world_->Step(dt);
    if (hooks_.quitRequested && hooks_.quitRequested()) {
      quit_ = true;
      break;
    }
  }
}

void Console::Show(bool json) {
  Scene* scene = world_->ActiveScene();
  // An unset hook reads the same as nothing being shown: the text form leaves the line out, while
  // the JSON form prints an empty string.
  std::string banner = hooks_.banner ? hooks_.banner() : std::string();
  std::string ad = hooks_.fullScreenAd ? hooks_.fullScreenAd() : std::string();
  const DisplaySettings& d = world_->Display();
  // The JSON form is one object a line: first the screen's state, then the cars, then the
  // controls. A reader can take it line by line.
  if (json) {
    Json display{{"width", d.screenWidth}, {"height", d.screenHeight}, {"fullScreen", d.fullScreen},
                 {"quality", d.qualityLevel}};
    *out_ << Dump(Json{{"scene", scene ? scene->Name() : std::string()}, {"banner", banner}, {"ad", ad},
                       {"display", display}})
          << "\n";
  } else {
    *out_ << "scene " << (scene ? scene->Name() : std::string()) << "\n";
    if (!banner.empty()) *out_ << "banner " << banner << "\n";
    if (!ad.empty()) *out_ << "ad " << ad << " on screen\n";
    *out_ << "display " << d.screenWidth << "x" << d.screenHeight << (d.fullScreen ? " full screen" : " windowed")
          << ", quality " << d.qualityLevel << "\n";
  }
  if (hooks_.visibleCars)
    for (auto& [o, value] : hooks_.visibleCars()) {
      if (json)
        *out_ << Dump(Json{{"name", o->Name()}, {"path", o->Path()}, {"type", "car"}, {"visible", true},
                           {"interactable", false}, {"value", value}})
              << "\n";
      else
        *out_ << "car " << utf8::Printable(o->Path()) << " = " << Dump(value) << "\n";
    }
  for (GameObject* o : VisibleControls()) {
    ControlView v = Describe(*o);
    if (json) {
      Json j{{"name", o->Name()}, {"path", o->Path()}, {"type", v.type}, {"visible", true},
             {"interactable", v.interactable}};
      // Text and value are left out when the control has none, not written as null.
      if (v.text) j["text"] = *v.text;
      if (v.value) j["value"] = *v.value;
      // The look a control shows (a selected option's button has its own).
      if (auto* img = o->GetComponent<Image>(); img && !img->sprite.Empty()) j["image"] = img->sprite.name;
      // Called last, with the standard fields already set, so the hook can read them, add to them
      // or replace them.
      if (hooks_.describeControl) hooks_.describeControl(*o, j);
      *out_ << Dump(j) << "\n";
    } else {
      *out_ << v.type << " " << utf8::Printable(o->Path());
      if (v.text) *out_ << " \"" << utf8::Printable(*v.text) << "\"";
      if (v.value) *out_ << " = " << ValueText(*v.value);
      // Plain text is marked as not interactable by Describe, so it is excluded here to keep
      // labels from being listed as disabled.
      if (!v.interactable && v.type != "text") *out_ << " (disabled)";
      // The text form gives the hook an empty object and reads back just "changed" and "stock".
      Json extra = Json::object();
      if (hooks_.describeControl) hooks_.describeControl(*o, extra);
      if (auto ch = extra.find("changed"); ch != extra.end()) {
        // "changed" comes in two shapes. True together with a stock value of 0.5 prints " * stock
        // 0.5"; a count of 3 prints " (3 changed)". False and 0 print nothing.
        if (ch->is_boolean() && ch->get<bool>() && extra.contains("stock"))
          *out_ << " * stock " << ValueText(extra["stock"]);
        else if (ch->is_number() && ch->get<int>() > 0)
          *out_ << " (" << ch->get<int>() << " changed)";
      }
      *out_ << "\n";
    }
  }
}

// Numbers that are exactly a float32 print in that float's shortest form.
void ShortFloats(Json& j) {
  if (j.is_number_float()) {
    double d = j.get<double>();
    float f = static_cast<float>(d);
    // A double that survives the trip through float came from a float or equals one, so shortening
    // loses nothing. The double 0.1 does not survive it and is left alone.
    if (static_cast<double>(f) == d) j = FloatJson(f);
  } else if (j.is_structured()) {
    for (auto& e : j) ShortFloats(e);
  }
}

void Console::ShowCar() {
  Json j = hooks_.car ? hooks_.car() : Json();
  ShortFloats(j);
  // Null stands for an unset hook as well as a hook that has no car to report. ShortFloats passes
  // null through, so the test can come after it.
  if (j.is_null()) throw CommandError("there is no current car");
  *out_ << Dump(j) << "\n";
}

void Console::ShowPrefs(std::string_view prefix) {
  world_->Prefs().ForEach(prefix, [&](const std::string& key, const PrefValue& value) {
    Json j{{"key", key}, {"kind", std::string(PrefKindName(KindOf(value)))}};
    std::visit(
        [&](auto& v) {
          // The branch is chosen at compile time for each type a stored value can hold: floats get
          // their short form, and the rest are assigned to the JSON value directly.
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>) j["value"] = FloatJson(v);
          else j["value"] = v;
        },
        value);
    // Runs after the key, kind and value are in place, so a decoded form can be added beside the
    // raw one.
    if (hooks_.describePref) hooks_.describePref(key, value, j);
    *out_ << Dump(j) << "\n";
  });
}

}  // namespace slammed
