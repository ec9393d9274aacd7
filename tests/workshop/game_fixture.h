// Test helper: the whole game on the shipped content with an in-memory store, driven through the console.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <variant>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/game.h"
#include "car/carro.h"
#include "platform/prefs/memory_pref_store.h"
#include "workshop/fitment.h"
#include "workshop/undo_history.h"
#include "workshop/workshop_controls.h"

namespace slammed::testing {

class GameTest : public ::testing::Test {
 public:
  static GameOptions Options(std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>()) {
    GameOptions o;
    o.store = std::move(store);
    return o;
  }

  GameTest() : GameTest(std::make_unique<MemoryPrefStore>()) {}
  explicit GameTest(std::unique_ptr<PrefStore> store)
      : game(Options(std::move(store))), console(game.GetWorld(), out, game.Hooks(), GameCommands()) {}

  World& world() { return game.GetWorld(); }

  // Runs console lines; a failing line fails the test with everything printed so far.
  void Run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ASSERT_TRUE(console.RunLine(line, 1)) << line << "\n" << out.str();
  }
  // Runs one line and returns what it printed.
  std::string Say(const std::string& line) {
    out.str("");
    console.RunLine(line, 1);
    return out.str();
  }

  WorkshopContext Workshop() {
    auto w = CurrentWorkshop(world());
    if (!w) throw GameError("no workshop in the test's game");
    return *w;
  }
  std::vector<ControlValue> Stored() { return WorkshopHistory::Snapshot(Workshop()); }

  // Every car in the loaded scenes: the menu holds each shipped car once.
  std::vector<Carro*> SceneCars() {
    std::vector<Carro*> cars;
    for (GameObject* o : AllSceneObjects(world()))
      if (auto* c = o->GetComponent<Carro>()) cars.push_back(c);
    return cars;
  }
  // A car's stock tyre and offset on its front or rear axle.
  static WheelSetup StockWheels(const Carro& car, bool front) {
    return {.tyreCode = car.TamanhoPneuPadrao(), .offset = front ? car.rodas.posRodaFrenteInit : car.rodas.posRodaTrasInit};
  }

  // Every control whose widget is in the scene shows what the store holds.
  void ExpectScreenEqualsStore() {
    WorkshopContext w = Workshop();
    for (const WorkshopControl& c : WorkshopControls()) {
      auto shown = ShownValue(w, c);
      if (!shown) continue;
      EXPECT_TRUE(SameValue(c, *shown, StoredValue(w, c)))
          << c.id << ": shown " << DescribeValue(*shown) << ", stored " << DescribeValue(StoredValue(w, c));
    }
  }

  // Every entry of the store, as text, to compare whole stores before and after.
  std::map<std::string, std::string> Entries() {
    std::map<std::string, std::string> all;
    world().Prefs().ForEach("", [&](const std::string& key, const PrefValue& v) {
      all[key] = std::visit([](const auto& x) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>) return x;
        else return std::to_string(x);
      }, v);
    });
    return all;
  }

  Game game;
  std::ostringstream out;
  Console console;
};

}  // namespace slammed::testing
