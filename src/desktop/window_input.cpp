// The window's driving input: keys, game pads and the on-screen controls to the player's car; pause,
// help, respawn, camera and photo keys; the script commands that push input events.
#include <SDL.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "desktop/window.h"
#include "frontend/audio_snapshot.h"
#include "frontend/race_screens.h"
#include "frontend/ui.h"
#include "frontend/ui_layout.h"
#include "frontend/ui_state.h"
#include "gameplay/game_controller.h"
#include "gameplay/camera_print.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed::desktop {

// Device events go to pad_ whichever pad they concern, while button presses count only from the
// pad that pad_ says is driving. Sticks and releases are not handled here, because DriveStep
// samples the pad through pad_.Read().
void DesktopGame::HandlePad(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) return pad_.OnDevice(e);
  if (e.type != SDL_CONTROLLERBUTTONDOWN || !pad_.Drives(e.cbutton.which)) return;
  switch (e.cbutton.button) {
    case SDL_CONTROLLER_BUTTON_Y: frontend::RespawnPlayer(GetWorld()); break;
    case SDL_CONTROLLER_BUTTON_BACK: frontend::NextChaseView(GetWorld()); break;
    case SDL_CONTROLLER_BUTTON_START:
      // Start obeys the same condition as Escape: without a RaceTracker there is nothing to pause
      // and the press does nothing.
      if (RaceTracker::Instance()) paused_ = !paused_;
      break;
    default: break;
  }
}

// Keeps held_ as the current state of the keyboard, which DriveStep samples each step. It is
// indexed by scancode, the physical key position. A repeated key-down only writes true again.
void DesktopGame::TrackKey(const SDL_KeyboardEvent& key) {
  // The cast turns a negative scancode into a huge number, so the one upper bound check below
  // guards both ends of held_.
  const auto code = static_cast<std::size_t>(key.keysym.scancode);
  // A key pressed while a text field is edited types; its release still lets go of a held key.
  if (code >= held_.size() || (key.state == SDL_PRESSED && frontend::EditingText(GetWorld()))) return;
  held_[code] = key.state == SDL_PRESSED;
}

// Returns true when the key was used and false when the caller may offer it elsewhere. Repeats are
// refused so that holding H or P acts once instead of toggling back and forth. It matches on the
// key symbol, which follows the keyboard layout, where TrackKey goes by position.
bool DesktopGame::HandleDrivingKey(const SDL_KeyboardEvent& key) {
  World& world = GetWorld();
  // Keys go to a text field being edited, never to the car.
  if (frontend::EditingText(world) || key.repeat) return false;
  switch (key.keysym.sym) {
    case SDLK_F1:
    case SDLK_h: help_ = !help_; return true;
    case SDLK_r: frontend::RespawnPlayer(world); return true;
    case SDLK_c: frontend::NextChaseView(world); return true;
    // A photo is only requested here, through photoPending_. With no CameraPrint in the world
    // nothing opens, yet the key still counts as used.
    case SDLK_p:
      // P enters photo mode; in photo mode it takes a photo.
      if (PhotoMode()) photoPending_ = true;
      else if (CameraPrint* print = world.FindObjectOfType<CameraPrint>())
        world.Guard("photo mode", [&] { print->EsconderMostrarUI(); });
      return true;
    // One press undoes one layer. With the help open over a paused race, the first Escape closes
    // the help and leaves paused_ set, and the second clears it. When no layer applies the result
    // is false, so the key stays free for others.
    case SDLK_ESCAPE:
      // Back out of the help, then photo mode; on a race map Escape pauses and goes on.
      if (help_) help_ = false;
      else if (PhotoMode()) {
        // Leaving goes through the same CameraPrint call that P uses to enter, so the call acts as
        // a toggle and must run only while photo mode is on.
        if (CameraPrint* print = world.FindObjectOfType<CameraPrint>())
          world.Guard("photo mode", [&] { print->EsconderMostrarUI(); });
      } else if (RaceTracker::Instance()) paused_ = !paused_;
      else return false;
      return true;
    default: return false;
  }
}

// More than a query: each call also lays touch_ out for the current control mode and window size,
// and lets go of its controls when they are hidden. Presses, driving steps and drawing all ask
// here first, so they work from the same up-to-date layout.
bool DesktopGame::TouchShown() {
  World& world = GetWorld();
  // There may be no registry yet, or a registry without an active player vehicle. Both leave rig
  // null, which hides the controls.
  VehicleRegistry* registry = VehicleRegistry::Existing();
  VehicleRig* rig = registry ? registry->ActivePlayerVehicle() : nullptr;
  const bool shown = rig && !rig->AiControlled() && world.FindObjectOfType<GameController>() && !PhotoMode() &&
                     !paused_ && !frontend::ScreenTaken(world);
  int ww = 0, wh = 0;
  // This is the size in window coordinates, which on a high-density display can differ from the
  // size in drawable pixels.
  SDL_GetWindowSize(window_, &ww, &wh);
  touch_.Configure(VehicleKitSettings::Of(world).controlMode, static_cast<float>(ww), static_cast<float>(wh));
  // The controls can vanish under a finger, for instance when the game is paused. Letting go here
  // keeps a control held at that moment from still driving the car later, and the mouse button
  // stops counting as holding one.
  if (!shown) touch_.ReleaseAll(), mouseOnTouch_ = false;
  return shown;
}

// The order matters: TouchShown first fits the layout to the window, then Press tests the point
// against it. Hidden controls never get to see the press.
bool DesktopGame::TouchPress(frontend::PointerId id, float x, float y) {
  return TouchShown() && touch_.Press(id, x, y);
}

// Gathers held keys, the pad and the on-screen controls into one DriveKeys and one PadDrive,
// smooths them over dt and applies the result to the world. drive_ carries the smoothing from one
// step to the next, so it must persist between calls.
void DesktopGame::DriveStep(double dt) {
  World& world = GetWorld();
  // Asked on every step and before any input is read, so controls that were hidden since the last
  // step are released first.
  const bool touch = TouchShown();
  frontend::DriveKeys keys;
  // While text is edited the keys all read as up, but the pad and the on-screen controls still
  // drive. held_ itself is left alone, so a key that is still down counts again once editing ends.
  if (!frontend::EditingText(world)) {
    // Either key of a pair is enough. As these are scancodes, the W, A, S and D positions stay
    // together on keyboards with another letter layout.
    auto held = [&](SDL_Scancode a, SDL_Scancode b) { return held_[a] || held_[b]; };
    keys.throttle = held(SDL_SCANCODE_UP, SDL_SCANCODE_W);
    keys.brake = held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S);
    keys.left = held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A);
    keys.right = held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D);
    keys.handbrake = held_[SDL_SCANCODE_SPACE];
    keys.boost = held(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
  }
  frontend::PadDrive pad = pad_.Read();
  if (touch) {
    const frontend::DriveKeys t = touch_.Keys();
    // The touch keys can add to the keyboard but never cancel it. Left and right may both end up
    // set, and are passed on that way.
    keys.throttle |= t.throttle, keys.brake |= t.brake, keys.left |= t.left, keys.right |= t.right;
    keys.handbrake |= t.handbrake, keys.boost |= t.boost;
    pad = frontend::Combine(pad, touch_.Analog());
  }
  const VehicleInputs inputs = frontend::SmoothDrive(keys, pad, dt, drive_);
  // Whether anything is pressed now is passed beside the smoothed inputs, since smoothed values
  // alone need not show it.
  frontend::ApplyDrive(world, inputs, keys.Any() || pad.Any(), drive_);
}

// Runs until the queue is empty. After a script's `key press Up`, the down and the up are both
// handled in one pass, so the next DriveStep finds the key released; holding a key across steps
// takes `key down` and a later `key up`.
void DesktopGame::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// Later calls paint over earlier ones: race screens lie at the bottom, the key help on top. The
// pause screen and the on-screen controls never appear together, because TouchShown is false while
// paused_ is set.
void DesktopGame::DrawOverlays(ImDrawList& list, float w, float h) {
  frontend::RaceScreenInfo info;
  // Without a GameController the prize track keeps its default value.
  if (const GameController* gc = GetWorld().FindObjectOfType<GameController>()) info.prizeTrack = gc->premios.sceneName;
  // Photo mode keeps the picture clean.
  if (!PhotoMode()) frontend::DrawRaceScreens(GetWorld(), list, w, h, info);
  if (TouchShown()) touch_.Draw(list);
  if (paused_) frontend::DrawPaused(list, w, h);
  if (help_) frontend::DrawKeyHelp(list, w, h);
}

}  // namespace slammed::desktop

namespace slammed::desktop {

namespace {

// Reads a whole argument as a number and rounds it to the nearest integer, so "10.6" gives 11.
// Finger IDs and pad axis values pass through here too, hence the wording comes from `what`.
int Coordinate(const std::string& s, const char* what) {
  try {
    std::size_t used = 0;
    // stod throws on text that is no number and on values out of range. Both are swallowed below
    // and end in the same CommandError as any other bad argument.
    const double v = std::stod(s, &used);
    // stod stops at the first character it cannot use, so "12px" gives used 2 against a size of 4
    // and is refused. It also accepts "nan" and "inf", which isfinite turns away, and the bound
    // keeps the conversion to int in range.
    if (used == s.size() && std::isfinite(v) && std::fabs(v) < 1e6) return static_cast<int>(std::lround(v));
  } catch (const std::exception&) {
  }
  throw CommandError(std::string("expected a number for ") + what + ", got \"" + s + "\"");
}

// Joins the arguments from `from` on with single spaces, so a key name split in two, such as Left
// Shift, becomes whole again. Starting past the end gives an empty string.
std::string Rest(const std::vector<std::string>& args, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < args.size(); ++i) s += (s.empty() ? "" : " ") + args[i];
  return s;
}

}  // namespace

// The key, mouse and finger commands only queue SDL events, so their effect comes when the queue
// is next pumped, along the same path as real input. The pad command changes the state of a
// virtual joystick instead. The handlers capture `this`, so the registry must not run them after
// the game is gone.
void DesktopGame::AddInputCommands(CommandRegistry& commands) {
  // Scripts run unattended (an X server without a window manager may give no window the focus):
  // pads are read without it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL copies the event into its queue, so the callers can pass a local. Only a negative result
  // is an error; zero means that an event filter dropped it.
  auto push = [](SDL_Event& e) {
    e.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&e) < 0) throw CommandError(std::string("cannot queue the event: ") + SDL_GetError());
  };
  commands.Add("key", {.usage = "key down|up|press NAME",
                       .help = "a key event in the window (NAME as SDL names keys: Up, A, Space, Left Shift, Escape, F1)",
                       .run = [this, push](Console&, const std::vector<std::string>& a, std::string_view) {
                         // More than two arguments are allowed, because a key name may contain
                         // spaces.
                         if (a.size() < 2 || (a[0] != "down" && a[0] != "up" && a[0] != "press"))
                           throw CommandError("usage: key down|up|press NAME");
                         const std::string name = Rest(a, 1);
                         const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
                         if (code == SDL_SCANCODE_UNKNOWN) throw CommandError("no key is called \"" + name + "\"");
                         // The first pass is the key-down, the second the key-up. `press` runs
                         // both in that order, while `down` and `up` each skip the other's pass.
                         for (const bool down : {true, false}) {
                           if ((down && a[0] == "up") || (!down && a[0] == "down")) continue;
                           SDL_Event e{};
                           e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                           e.key.windowID = SDL_GetWindowID(window_);
                           e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                           // Both codes are needed: TrackKey reads the scancode and
                           // HandleDrivingKey the symbol. The zeroed event also leaves repeat at
                           // 0, without which HandleDrivingKey would refuse it.
                           e.key.keysym.scancode = code;
                           e.key.keysym.sym = SDL_GetKeyFromScancode(code);
                           push(e);
                         }
                       }});
  commands.Add("mouse", {.usage = "mouse down|up|move X Y",
                         .help = "a left-button mouse event at window point X Y (pixels from the top left)",
                         .run = [this, push](Console&, const std::vector<std::string>& a, std::string_view) {
                           if (a.size() != 3 || (a[0] != "down" && a[0] != "up" && a[0] != "move"))
                             throw CommandError("usage: mouse down|up|move X Y");
                           // Both numbers are checked before scriptMouse_ changes, so a bad
                           // argument leaves the script's mouse as it was.
                           const int x = Coordinate(a[1], "X"), y = Coordinate(a[2], "Y");
                           SDL_Event e{};
                           if (a[0] == "move") {
                             e.type = SDL_MOUSEMOTION;
                             e.motion.windowID = SDL_GetWindowID(window_);
                             // A move between `mouse down` and `mouse up` reports the left button
                             // as held, which makes it a drag.
                             e.motion.state = scriptMouse_.down ? SDL_BUTTON_LMASK : 0;
                             e.motion.x = x, e.motion.y = y;
                             // Relative to the script's last mouse point: from 100,100 to 130,90
                             // gives 30,-10. The first move counts from 0,0.
                             e.motion.xrel = x - scriptMouse_.x, e.motion.yrel = y - scriptMouse_.y;
                           } else {
                             scriptMouse_.down = a[0] == "down";
                             e.type = scriptMouse_.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                             e.button.windowID = SDL_GetWindowID(window_);
                             e.button.button = SDL_BUTTON_LEFT;
                             e.button.state = scriptMouse_.down ? SDL_PRESSED : SDL_RELEASED;
                             e.button.clicks = 1;
                             e.button.x = x, e.button.y = y;
                           }
                           // Must follow the relative motion above, which still needs the old
                           // point.
                           scriptMouse_.x = x, scriptMouse_.y = y;
                           push(e);
                         }});
  commands.Add("finger", {.usage = "finger down|up|move ID X Y",
                          .help = "a touch event of finger ID at window point X Y (pixels from the top left)",
                          .run = [this, push](Console&, const std::vector<std::string>& a, std::string_view) {
                            if (a.size() != 4 || (a[0] != "down" && a[0] != "up" && a[0] != "move"))
                              throw CommandError("usage: finger down|up|move ID X Y");
                            const int id = Coordinate(a[1], "ID"), x = Coordinate(a[2], "X"), y = Coordinate(a[3], "Y");
                            int ww = 0, wh = 0;
                            SDL_GetWindowSize(window_, &ww, &wh);
                            // The size is a divisor below.
                            if (ww <= 0 || wh <= 0) throw CommandError("the window has no size");
                            SDL_Event e{};
                            e.type = a[0] == "down" ? SDL_FINGERDOWN : a[0] == "up" ? SDL_FINGERUP : SDL_FINGERMOTION;
                            // Script fingers share one touch device and are told apart by fingerId
                            // alone.
                            e.tfinger.touchId = 1;
                            e.tfinger.fingerId = id;
                            // SDL gives finger positions as fractions of the window, so x 320 in a
                            // window 1280 wide becomes 0.25.
                            e.tfinger.x = static_cast<float>(x) / static_cast<float>(ww);
                            e.tfinger.y = static_cast<float>(y) / static_cast<float>(wh);
                            e.tfinger.pressure = a[0] == "up" ? 0.0f : 1.0f;
                            e.tfinger.windowID = SDL_GetWindowID(window_);
                            push(e);
                          }});
  // virtualPads_ works as a stack: `plug` pushes a pad, and the other forms act on the one plugged
  // in last.
  commands.Add("pad", {.usage = "pad plug|unplug|axis NAME VALUE|button NAME down|up",
                       .help = "plug in a virtual game pad, unplug the newest, move its axis (leftx, righttrigger, ... "
                               "-32768..32767) or press its button (a, b, y, back, start, ...)",
                       .run = [this](Console& c, const std::vector<std::string>& a, std::string_view) {
                         const char* usage = "usage: pad plug|unplug|axis NAME VALUE|button NAME down|up";
                         if (a.empty()) throw CommandError(usage);
                         if (a[0] == "plug" && a.size() == 1) {
                           // Attaching yields a device index, which can shift as devices come and
                           // go. The open handle and its instance ID are what identify the pad
                           // afterwards.
                           const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                                       SDL_CONTROLLER_BUTTON_MAX, 0);
                           SDL_Joystick* j = index < 0 ? nullptr : SDL_JoystickOpen(index);
                           if (!j) throw CommandError(std::string("cannot plug in a virtual pad: ") + SDL_GetError());
                           // Its triggers rest released, at the bottom of their range, as a real pad's do.
                           SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
                           SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
                           virtualPads_.push_back(j);
                           c.Out() << "pad " << SDL_JoystickInstanceID(j) << " plugged in\n";
                           return;
                         }
                         // Only `plug` works without a pad, so with none plugged in this message
                         // comes before any complaint about the arguments.
                         if (virtualPads_.empty()) throw CommandError("no pad is plugged in (pad plug)");
                         SDL_Joystick* j = virtualPads_.back();
                         if (a[0] == "unplug" && a.size() == 1) {
                           // Read before the joystick is closed, since the handle cannot be used
                           // after that.
                           const SDL_JoystickID id = SDL_JoystickInstanceID(j);
                           virtualPads_.pop_back();
                           SDL_JoystickClose(j);
                           // Detaching wants a device index, so the list is searched for the one
                           // that now carries this instance ID.
                           for (int i = 0; i < SDL_NumJoysticks(); ++i)
                             if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
                           c.Out() << "pad " << id << " unplugged\n";
                         } else if (a[0] == "axis" && a.size() == 3) {
                           const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(a[1].c_str());
                           if (axis == SDL_CONTROLLER_AXIS_INVALID) throw CommandError("no pad axis is called \"" + a[1] + "\"");
                           // Coordinate lets through values up to a million, so the range is
                           // checked before the cast: 40000 would otherwise wrap to -25536.
                           const int v = Coordinate(a[2], "VALUE");
                           if (v < -32768 || v > 32767) throw CommandError("pad axes lie in -32768..32767");
                           SDL_JoystickSetVirtualAxis(j, axis, static_cast<Sint16>(v));
                         } else if (a[0] == "button" && a.size() == 3 && (a[2] == "down" || a[2] == "up")) {
                           const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(a[1].c_str());
                           if (b == SDL_CONTROLLER_BUTTON_INVALID) throw CommandError("no pad button is called \"" + a[1] + "\"");
                           SDL_JoystickSetVirtualButton(j, b, a[2] == "down" ? SDL_PRESSED : SDL_RELEASED);
                         } else {
                           throw CommandError(usage);
                         }
                       }});
  // The figures come from a fresh snapshot of the world taken for this command. Engines are listed
  // one by one and turbos only counted, all on a single output line.
  commands.Add("sound", {.usage = "sound",
                         .help = "what the speakers play now, as one JSON object: each engine note's speed, load and volume",
                         .run = [this](Console& c, const std::vector<std::string>& a, std::string_view) {
                           if (!a.empty()) throw CommandError("usage: sound");
                           frontend::AudioSnapshot snap;
                           frontend::CaptureAudio(GetWorld(), {}, snap);
                           Json engines = Json::array();
                           for (const frontend::EngineVoice& v : snap.engines)
                             engines.push_back({{"rpm", FloatJson(v.rpm)}, {"load", FloatJson(v.load)}, {"volume", FloatJson(v.volume)}});
                           c.Out() << Json{{"engines", engines}, {"turbos", snap.turbos.size()}}.dump() << "\n";
                         }});
}

// Unlike the commands above, these hand their events straight to HandleEvent, so the effect has
// happened by the time the command returns.
void DesktopGame::AddOverlayCommands(CommandRegistry& commands) {
  using Args = const std::vector<std::string>&;
  commands.Add("click", {.input = true, .usage = "click NAME",
                         .help = "press and release the left button on the workshop overlay's NAME (dot:CONTROL, "
                                 "copy, paste, apply)",
                         .run = [this](Console&, Args a, std::string_view) {
                           if (a.size() != 1) throw CommandError("usage: click NAME");
                           int ww = 0, wh = 0;
                           SDL_GetWindowSize(window_, &ww, &wh);
                           std::string known;
                           // The layout is worked out at the moment of the click. `known` gathers
                           // the names passed on the way, and reaches the error message only when
                           // the whole list held no match.
                           for (const OverlayItem& item : workshop_.Layout(GetWorld())) {
                             known += " " + item.name;
                             if (item.name != a[0]) continue;
                             const frontend::UiView view = frontend::ViewForWindow(float(ww), float(wh));
                             // The middle of the part is taken in canvas units and then converted,
                             // because the event carries window coordinates.
                             const Vec2 at = view.ToWindow(item.rect.min + item.rect.size * 0.5f);
                             SDL_Event e{};
                             e.button.x = static_cast<int>(at.x), e.button.y = static_cast<int>(at.y);
                             e.button.button = SDL_BUTTON_LEFT;
                             e.type = SDL_MOUSEBUTTONDOWN;
                             HandleEvent(e);
                             e.type = SDL_MOUSEBUTTONUP;
                             HandleEvent(e);
                             return;
                           }
                           throw CommandError("no \"" + a[0] + "\" on the workshop overlay (shown:" + known + ")");
                         }});
  commands.Add("type", {.input = true, .usage = "type TEXT", .help = "type TEXT in the window",
                        .run = [this](Console&, Args a, std::string_view) {
                          // Text containing spaces has to arrive as a single argument.
                          if (a.size() != 1) throw CommandError("usage: type TEXT");
                          // Sent the way the system sends text: a few bytes per event.
                          for (std::size_t at = 0; at < a[0].size(); at += 16) {
                            // A fresh zeroed event for each piece matters: copy writes no
                            // terminator, and the zeros after the 16 bytes end the string. A text
                            // of 40 characters goes out as 16, 16 and 8.
                            SDL_Event e{};
                            e.type = SDL_TEXTINPUT;
                            a[0].copy(e.text.text, 16, at);
                            HandleEvent(e);
                          }
                        }});
}

}  // namespace slammed::desktop
