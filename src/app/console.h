// The console front end: reads player commands a line at a time and prints what the screen shows.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace slammed {

class GameObject;

// A command line failed; the message is printed with the line number and the run goes on.
class CommandError : public GameError {
 public:
  using GameError::GameError;
};

// What the console needs from the running game beyond the world: hooks filled by the game set-up,
// so the console itself stays free of game code.
struct ConsoleHooks {
  // The current car's record as JSON; empty when there is no car.
  std::function<Json()> car;
  // Extra fields of a stored entry (a packed colour decodes to "color").
  std::function<void(const std::string& key, const PrefValue& value, Json& out)> describePref;
  // Player driving input for `seconds`; autopilot on or off.
  std::function<void(float throttle, float steer, double seconds)> drive;
  std::function<void(bool on)> autopilot;
  // A line describing the banner, or empty when none is shown.
  std::function<std::string()> banner;
  // The full-screen ad on screen ("interstitial", "rewarded video"), or empty.
  std::function<std::string()> fullScreenAd;
  // The cars on screen, each with what identifies it ({"idCarro": .., "numSkin": ..}).
  std::function<std::vector<std::pair<GameObject*, Json>>()> visibleCars;
  // Extra fields of a visible control in `show` (a workshop control's "stock" and "changed").
  std::function<void(const GameObject& control, Json& out)> describeControl;
  // Whether the game asked to quit (the quit button).
  std::function<bool()> quitRequested;
  // Runs one frame of `dt` seconds for `wait`, `hold` and the frame after an input; unset, the
  // world steps alone. A windowed front end steps and draws here.
  std::function<void(double dt)> step;
};

// A float as JSON in its shortest exact decimal form (0.405, not 0.4050000011920929).
Json FloatJson(float f);

class Console;

// One command: `input` marks a player's input on a control (one frame runs after it); `run`
// gets the words after the command's name and, for commands that take free text, the rest of
// the line. It throws CommandError (or any GameError) to fail the line.
struct Command {
  bool input = false;
  std::string usage;
  std::string help;
  std::function<void(Console&, const std::vector<std::string>& args, std::string_view rest)> run;
};

// The commands a console runs, by name. Both front ends start from Console::StandardCommands();
// a front end adds its own (the desktop's `screenshot`).
class CommandRegistry {
 public:
  // Adds the command, replacing one of the same name.
  void Add(std::string name, Command command);
  const Command* Find(std::string_view name) const;
  // The command reference: one line per command, in name order.
  std::string Help() const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

class Console {
 public:
  Console(World& world, std::ostream& out, ConsoleHooks hooks = {},
          CommandRegistry commands = StandardCommands());

  // The commands every front end shares: input on controls, running the game, readouts.
  static CommandRegistry StandardCommands();

  // Runs every line of `in`; returns the process exit status: 0 when every line succeeded.
  // With `prompt`, prints "> " before each line (an interactive terminal).
  int Run(std::istream& in, bool prompt = false);
  // Runs one line; returns false when it failed (the error line is printed) and sets
  // QuitRequested() for `quit`.
  bool RunLine(std::string_view line, int lineNumber);
  bool QuitRequested() const { return quit_; }

  // The reference of the standard commands, for --help.
  static std::string Help();
  // The reference of this console's commands.
  std::string CommandHelp() const;
  CommandRegistry& Commands() { return commands_; }

  World& GetWorld() const { return *world_; }
  std::ostream& Out() const { return *out_; }
  const ConsoleHooks& Hooks() const { return hooks_; }
  // The one visible control NAME matches; a CommandError lists the candidates otherwise.
  GameObject& One(std::string_view name) const;
  // Throws CommandError while a full-screen ad covers the screen: player input reaches nothing.
  void Uncovered() const;
  // The longest wait, hold or drive one line may ask for: an hour of game time (216 000 frames).
  static constexpr double kMaxWaitSeconds = 3600;
  // Runs the game for `seconds` (0..kMaxWaitSeconds, else CommandError) at 60 frames a second,
  // stopping early when the game quits.
  void Wait(double seconds);

  // The visible controls whose path is NAME or ends with "/" + NAME.
  std::vector<GameObject*> Match(std::string_view name) const;
  // Every visible control, in scene order.
  std::vector<GameObject*> VisibleControls() const;

 private:
  using Args = std::vector<std::string>;
  // The controls NAME matches that exist but are not on screen, and where each one is.
  void CollectHiddenControls(GameObject& o, std::string_view name, std::vector<GameObject*>& out) const;
  std::string WhereHidden(const std::vector<GameObject*>& hidden) const;
  void Show(bool json);
  void ShowCar();
  void ShowPrefs(std::string_view prefix);

  World* world_;
  std::ostream* out_;
  ConsoleHooks hooks_;
  CommandRegistry commands_;
  bool quit_ = false;
};

}  // namespace slammed
