// Test kit: the whole game on a memory store with the game's console on it, for tests that play
// through the console's commands and then look at the world.
#pragma once

#include <memory>
#include <sstream>

#include "app/console.h"
#include "app/game.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {

struct ConsoleGame {
  ConsoleGame() : game(MemoryOptions()), world(game.GetWorld()), console(world, out, game.Hooks(), GameCommands()) {}

  static GameOptions MemoryOptions() {
    GameOptions options;
    options.store = std::make_unique<MemoryPrefStore>();
    return options;
  }

  Game game;
  World& world;
  std::ostringstream out;
  Console console;
};

}  // namespace slammed
