// The whole game through the console binary, twice on one store: a first session that unlocks,
// tunes, tries a skin and wins a race, then a new process that finds everything as it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "script_runner.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ScriptRun = slammed_test::ScriptOutput;

// Runs the console binary on one of the shipped test scripts.
ScriptRun RunScript(const fs::path& store, const std::string& script) {
  return slammed_test::RunScriptFile(store, fs::path(SLAMMED_SCRIPTS) / script);
}

// The stored entries printed by `prefs`, by key, in order of appearance (later wins).
std::map<std::string, Json> Entries(const ScriptRun& run, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  std::map<std::string, Json> out;
  for (std::size_t i = from; i < run.lines.size() && i < to; ++i) {
    const std::string& l = run.lines[i];
    if (l.rfind("{\"", 0) != 0 || l.find("\"key\"") == std::string::npos) continue;
    Json j = Json::parse(l);
    out[j["key"].get<std::string>()] = j;
  }
  return out;
}

Json CarLine(const ScriptRun& run) {
  for (auto& l : run.lines)
    if (l.rfind("{\"NoS\"", 0) == 0) return Json::parse(l);
  return Json();
}

std::size_t IndexOf(const ScriptRun& run, const std::string& line, std::size_t from = 0) {
  for (std::size_t i = from; i < run.lines.size(); ++i)
    if (run.lines[i] == line) return i;
  return run.lines.size();
}

TEST(Walkthrough, AFirstSessionIsFoundAsItWasLeftByTheNextProcess) {
  fs::path dir = fs::temp_directory_path() / ("slammed-walkthrough-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path store = dir / "prefs.sqlite3";

  ScriptRun first = RunScript(store, "walkthrough.txt");
  ASSERT_EQ(first.status, 0) << ::testing::PrintToString(first.lines);

  // First launch: the menu on car 0 with the first track open and only that one.
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines[0], "scene Menu");
  std::size_t menuEnd = IndexOf(first, "scene Menu", 1);
  auto atStart = Entries(first, 0, menuEnd);
  ASSERT_TRUE(atStart.count("Mapa PistaCidade"));
  EXPECT_EQ(atStart["Mapa PistaCidade"]["value"], 0);
  EXPECT_FALSE(atStart.count("Mapa PistaSerra"));

  // The rewarded video unlocked car 2; the workshop tuned it; the race opened the prize track.
  auto all = Entries(first);
  EXPECT_EQ(all["carro"]["value"], 2);
  EXPECT_EQ(all["carro_2"]["value"], 0);
  EXPECT_EQ(all["Mapa PistaSerra"]["value"], 0);
  EXPECT_NE(IndexOf(first, "scene PistaCidade"), first.lines.size());
  EXPECT_NE(IndexOf(first, "text Canvas/Corrida/raceCompletedText \"RACE COMPLETED\""), first.lines.size());

  Json tuned = CarLine(first);
  ASSERT_TRUE(tuned.is_object());
  EXPECT_EQ(tuned["carro"]["idCarro"], 2);
  EXPECT_EQ(tuned["carro"]["corCarro"], Json::parse("[0.0, 0.0, 1.0, 1.0]"));
  EXPECT_EQ(tuned["carro"]["numTracao"], 3);
  EXPECT_EQ(tuned["rodas"]["valorSuspensaoFrente"], 0.2);
  EXPECT_EQ(tuned["rodas"]["valorCambagemTras"], -5.0);
  EXPECT_EQ(tuned["neonCarro"]["neonCarroInstalado"], true);
  EXPECT_EQ(tuned["carroSkin"]["numSkin"], 0);  // the locked skin was put back

  // A new process on the same store: the same car, tuned the same way, the prize still open.
  ScriptRun second = RunScript(store, "after_restart.txt");
  ASSERT_EQ(second.status, 0);
  Json again = CarLine(second);
  ASSERT_TRUE(again.is_object());
  EXPECT_EQ(again, tuned) << "before: " << tuned.dump() << "\nafter: " << again.dump();
  auto stored = Entries(second);
  for (auto& [key, entry] : all) EXPECT_EQ(stored[key], entry) << key;
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The game is deterministic: the same script on two fresh stores prints the same screens, the same
// car and the same entries, line for line.
TEST(Walkthrough, TheSameScriptTwiceGivesTheSameOutput) {
  fs::path dir = fs::temp_directory_path() / ("slammed-determinism-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ScriptRun a = RunScript(dir / "a.sqlite3", "walkthrough.txt");
  ScriptRun b = RunScript(dir / "b.sqlite3", "walkthrough.txt");
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_GT(a.lines.size(), 50u);
  EXPECT_EQ(a.lines, b.lines);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A store file that is not a store: the game starts on defaults and keeps the bad file aside.
TEST(Walkthrough, ACorruptStoreStartsTheGameOnDefaultsAndIsKeptAside) {
  fs::path dir = fs::temp_directory_path() / ("slammed-corrupt-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path store = dir / "prefs.sqlite3";
  {
    std::ofstream bad(store, std::ios::binary);
    bad << "not a preference store at all";
  }
  ScriptRun run = RunScript(store, "after_restart.txt");
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "scene Menu");
  Json car = CarLine(run);
  ASSERT_TRUE(car.is_object());
  EXPECT_EQ(car["carro"]["idCarro"], 0);
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));
  fs::remove_all(dir);
}

}  // namespace
