// slammed: the console front end. Plays the whole game headless on the on-disk store.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/game.h"
#include "platform/core/log.h"

// Turns the command line into GameOptions, runs one console session over a Game and maps the
// outcome to an exit status. Arguments are checked and the script is opened first, so the Game,
// which opens the store and loads the first scene, is built only once they are usable. The Console
// then works on that Game's world and hooks, and a last save decides whether its status is the one
// returned.
int main(int argc, char** argv) {
  using namespace slammed;
  CLI::App app{"slammed: tune lowered street cars and race them (console front end)"};
  std::string prefs, content = DefaultContentDir().string(), script;
  std::uint64_t seed = 1;
  app.add_option("--prefs", prefs, "preference store file (default: $XDG_DATA_HOME/slammed/prefs.sqlite3)");
  app.add_option("--content", content, "content directory")->capture_default_str();
  app.add_option("--seed", seed, "seed of the game's random source")->capture_default_str();
  app.add_option("--script", script, "read commands from FILE instead of standard input");
  std::string screen = "1920x1080";
  app.add_option("--screen", screen, "the display's own size, WIDTHxHEIGHT pixels")->capture_default_str();
  app.footer(GameCommands().Help());
  CLI11_PARSE(app, argc, argv);

  int screenWidth = 0, screenHeight = 0;
  // A count of exactly 3 means two numbers, one separator and nothing behind them: "1280x720"
  // gives 3, "1280x720p" also fills `rest` and gives 4, "1280" stops at 1.
  if (char x = 0, rest = 0; std::sscanf(screen.c_str(), "%d%c%d%c", &screenWidth, &x, &screenHeight, &rest) != 3 ||
                            (x != 'x' && x != 'X') || screenWidth < 1 || screenHeight < 1 || screenWidth > 100000 ||
                            screenHeight > 100000) {
    std::cerr << "slammed: --screen " << screen << ": expected WIDTHxHEIGHT, each 1..100000 pixels\n";
    return 2;
  }

  // The script is opened before the game touches the store, so a bad one changes nothing.
  std::ifstream scriptIn;
  if (!script.empty()) {
    // A directory opens as a stream on some systems and reads as empty: say what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(script, ec)) {
      std::cerr << "slammed: --script " << script << " is a directory, not a script file\n";
      return 2;
    }
    scriptIn.open(script);
    if (!scriptIn) {
      std::cerr << "slammed: cannot read script " << script << "\n";
      return 2;
    }
  }

  try {
    GameOptions options;
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    // Stays unset without --prefs, because any path set here, even an empty one, replaces the
    // default store.
    if (!prefs.empty()) options.prefs = prefs;
    options.content = content;
    options.seed = seed;
    options.out = &std::cout;
    Game game(std::move(options));
    Console console(game.GetWorld(), std::cout, game.Hooks(), GameCommands());
    const int status = script.empty() ? console.Run(std::cin, isatty(STDIN_FILENO) != 0) : console.Run(scriptIn);
    // Saves while the game is still alive; lost changes replace the console's status with 3.
    return game.SaveAtQuit() ? status : Game::kUnsavedExitStatus;
  } catch (const std::exception& e) {
    std::cerr << "slammed: " << e.what() << "\n";
    return 2;
  }
}
