// slammed-desktop: the game in a window, played with the mouse; also runs console scripts.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <regex>

#include "desktop/window.h"

// Turns the command line into WindowOptions and hands them to one DesktopGame, which plays
// interactively or runs a script. The size text is checked and the script opened before the game
// is built, so mistakes there end the program without a window. The status of Play or RunScript
// becomes the exit status.
int main(int argc, char** argv) {
  using namespace slammed;
  CLI::App app{"slammed-desktop: tune lowered street cars and race them (in a window)"};
  std::string prefs, content = DefaultContentDir().string(), script, size = "1280x720";
  std::uint64_t seed = 1;
  bool fullscreen = false;
  app.add_option("--prefs", prefs, "preference store file (default: $XDG_DATA_HOME/slammed/prefs.sqlite3)");
  app.add_option("--content", content, "content directory")->capture_default_str();
  app.add_option("--seed", seed, "seed of the game's random source")->capture_default_str();
  app.add_option("--script", script, "run the console commands of FILE (and `screenshot FILE`), then quit");
  app.add_option("--size", size, "window size WxH")->capture_default_str();
  app.add_flag("--fullscreen", fullscreen, "fill the screen");
  app.footer(Console::Help() + "\nIn a script, `screenshot FILE` writes the current frame as a PNG.\n");
  CLI11_PARSE(app, argc, argv);

  std::smatch m;
  // The whole text must match, with two to five digits a side, so std::stoi below cannot overflow:
  // 1280x720 gives 1280 and 720, while 9x720 is refused. The matches point into `size`, which must
  // stay unchanged until both are read.
  if (!std::regex_match(size, m, std::regex(R"((\d{2,5})x(\d{2,5}))"))) {
    std::cerr << "slammed-desktop: --size: expected WxH, such as 1280x720\n";
    return 2;
  }
  try {
    desktop::WindowOptions options;
    if (!prefs.empty()) options.game.prefs = prefs;
    options.game.content = content;
    options.game.seed = seed;
    options.game.out = &std::cout;
    options.width = std::stoi(m[1]);
    options.height = std::stoi(m[2]);
    options.fullscreen = fullscreen;
    // Interactive play asks for swaps in step with the display; a script runs without that wait.
    options.vsync = script.empty();
    options.out = &std::cout;
    std::ifstream in;
    if (!script.empty()) {
      in.open(script);
      if (!in) {
        std::cerr << "slammed-desktop: cannot read script " << script << "\n";
        return 2;
      }
    }
    desktop::DesktopGame game(std::move(options));
    return script.empty() ? game.Play() : game.RunScript(in);
  } catch (const std::exception& e) {
    std::cerr << "slammed-desktop: " << e.what() << "\n";
    return 2;
  }
}
