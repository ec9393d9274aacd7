// The running game: a world on a chosen store with the shipped content, its platform services
// (ad network, physics, OS bridge), every component type registered, and the console's hooks.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "app/console.h"
#include "platform/ads/ad_network.h"
#include "platform/content/content_library.h"
#include "platform/engine/world.h"
#include "platform/os/platform_bridge.h"
#include "platform/physics/physics_system.h"

namespace slammed {

// The content folder when none is given: beside an installed binary (<prefix>/bin/.. +
// share/slammed/content) when that exists, else the source tree's.
std::filesystem::path DefaultContentDir();

struct GameOptions {
  std::optional<std::filesystem::path> prefs;  // default: the per-user data directory
  std::filesystem::path content = DefaultContentDir();
  std::uint64_t seed = 1;
  // Injected store (tests, benchmarks); wins over `prefs`.
  std::unique_ptr<PrefStore> store;
  // Where opened addresses are printed; nullptr prints nothing.
  std::ostream* out = nullptr;
  // The display's own size in pixels (a phone's screen); the game starts at that resolution.
  int screenWidth = 1920;
  int screenHeight = 1080;
  // Extra load-time checks a front end adds (the window checks mesh recipes against the cars).
  std::function<void(ContentLibrary&)> contentChecks;
};

// Registers every component type of the platform and of the game, once.
void RegisterAllTypes();

// The console commands of the game: the standard ones and the workshop's (undo, share, ...).
CommandRegistry GameCommands();

class Game {
 public:
  // The scene the game opens on.
  static constexpr const char* kFirstScene = "Menu";

  // Opens the store, loads the content and opens the first scene. Throws PrefStoreError or
  // ContentError when it cannot.
  explicit Game(GameOptions options);
  // Never throws: a failed save is reported by the store; SaveAtQuit() tells whether it held.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  World& GetWorld() { return *world_; }
  AdNetwork& Ads() { return *ads_; }
  PlatformBridge& Bridge() { return *bridge_; }
  const ContentLibrary& Content() const { return content_; }
  ConsoleHooks Hooks();

  // The last save, retried for up to `patience` while it fails; false when changes were lost
  // (already reported in the log).
  bool SaveAtQuit(std::chrono::milliseconds patience = PrefStore::kQuitPatience);

  // The exit status of a run whose changes could not all be saved.
  static constexpr int kUnsavedExitStatus = 3;

 private:
  // Declared in teardown order reversed: services go before the world they serve.
  std::unique_ptr<HeadlessPlatformBridge> bridge_;  // lent to the world, so it outlives it
  std::unique_ptr<World> world_;
  ContentLibrary content_;
  std::unique_ptr<PhysicsSystem> physics_;
  std::unique_ptr<AdNetwork> ads_;
};

}  // namespace slammed
