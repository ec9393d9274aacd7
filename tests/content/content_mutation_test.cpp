// The shipped content with one mistake at a time: the game refuses to start, naming the file, the
// JSON path and what was expected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/game.h"
#include "platform/core/json_reader.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

using ::testing::HasSubstr;

// The first component of `type` below `node` (in "components", then "children", depth first).
Json* FindComponent(Json& node, const std::string& type) {
  // Walks the object's own components before its children, so the shallowest match on a branch
  // wins. A key that is absent is skipped, which lets one function take both a template's root and
  // a scene's root. The pointer leads into the caller's document, so a change made through it is
  // what Edit writes back.
  if (auto comps = node.find("components"); comps != node.end())
    for (Json& c : *comps)
      if (c.value("type", "") == type) return &c;
  // "children" nests objects inside objects, while "objects" is the top level of a scene file.
  for (const char* list : {"children", "objects"})
    if (auto kids = node.find(list); kids != node.end())
      for (Json& k : *kids)
        if (Json* c = FindComponent(k, type)) return c;
  return nullptr;
}

Json& Fields(Json& root, const std::string& type) {
  Json* c = FindComponent(root, type);
  // Without this a mutation could spoil nothing and the case would fail for a misleading reason.
  if (!c) throw std::runtime_error("no " + type + " in the shipped file");
  return (*c)["fields"];
}

struct Mutation {
  std::string file;  // below content/
  std::function<void(Json&)> spoil;
  std::string expected;  // after "<content dir>/"
};

// GoogleTest builds a new fixture for each test, so each one spoils its own temporary copy and the
// shipped directory stays as it was.
class ContentMutation : public ::testing::Test {
 protected:
  // The files lie in subfolders such as scenes/ and config/, which a copy without the recursive
  // option would leave out.
  ContentMutation() { std::filesystem::copy(SLAMMED_CONTENT_DIR, dir_ / "content", std::filesystem::copy_options::recursive); }

  std::filesystem::path Content() const { return dir_ / "content"; }

  // The error the game set-up stops with; empty when it started.
  std::string StartError() {
    GameOptions options;
    options.store = std::make_unique<MemoryPrefStore>();
    options.content = Content();
    try {
      // Only construction matters here; the game is destroyed at the end of the try block. An
      // exception other than ContentError passes through and fails the test.
      Game game(std::move(options));
    } catch (const ContentError& e) {
      return e.what();
    }
    return {};
  }

  void Edit(const std::string& file, const std::function<void(Json&)>& spoil) {
    Json j = ParseJson(ReadTextFile(Content() / file), file);
    spoil(j);
    testing::WriteBytes(Content() / file, j.dump(2));
  }

  CapturingLogSink log_;
  testing::TempDir dir_;
};

TEST_F(ContentMutation, EachMistakeIsRefusedWithItsFileAndPath) {
  // Each lambda spoils one value. Setting colorsCars[2][1] to 7 must be reported at
  // /colorsCars/2/1, because a channel ends at 1. Other cases are reported by object name and
  // Component.field instead of by a full path. The maxTorque case edits an override, so the error
  // must name the resource file and not the car it builds on.
  const Mutation cases[] = {
      {"scenes/Menu.json", [](Json& j) { j.erase("objects"); }, "scenes/Menu.json: expected \"objects\""},
      {"scenes/PistaCidade.json", [](Json& j) { Fields(j, "GameController")["colorsCars"][2][1] = 7; },
       "scenes/PistaCidade.json: /objects/3/children/2/components/0/fields/colorsCars/2/1: "
       "expected a colour channel from 0 to 1"},
      {"scenes/PistaCidade.json", [](Json& j) { Fields(j, "RaceTracker")["opponentTemplates"][1] = "Oponentes/Fusca"; },
       "scenes/PistaCidade.json: /objects/3/children/6 (\"Controladores/RaceTracker\"): "
       "RaceTracker.opponentTemplates/1: expected a loaded template, found no \"Oponentes/Fusca\""},
      {"cars/Brisa.json", [](Json& j) { Fields(j, "Rigidbody")["mass"] = 0; },
       "cars/Brisa.json: (\"Brisa\"): Rigidbody.mass: expected a number above 0, found 0"},
      {"cars/Tatu.json", [](Json& j) { Fields(j, "VehicleRig")["mass"] = -800; },
       "cars/Tatu.json: (\"Tatu\"): VehicleRig.mass: expected a number above 0, found -800"},
      {"resources/Oponentes/Brisa.json", [](Json& j) { j["overrides"][1]["fields"]["maxTorque"] = -120; },
       "resources/Oponentes/Brisa.json: (\"Brisa\"): VehicleRig.maxTorque: expected a number of 0 or more, found -120"},
      {"cars/Corisco.json", [](Json& j) { Fields(j, "VehicleRig")["redlineRpm"] = -7000; },
       "cars/Corisco.json: (\"Corisco\"): VehicleRig.redlineRpm: expected a number above 0, found -7000"},
      {"cars/Viatura.json", [](Json& j) { Fields(j, "Animator")["controller"]["parameters"][0]["default"] = "x"; },
       "cars/Viatura.json: /children/2/children/0/children/0/components/0/fields/controller/parameters/0/default: "
       "expected a number"},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.file + ": " + m.expected);
    // The raw text is kept, not the parsed document, so the file can be put back byte for byte.
    std::string shipped = ReadTextFile(Content() / m.file);
    Edit(m.file, m.spoil);
    std::string error = StartError();
    // The expected text is joined on as a path, so it must not begin with a slash, which would
    // replace the content directory.
    EXPECT_THAT(error, HasSubstr((Content() / m.expected).string()));
    // If this were left out, the next case would start with two mistakes.
    testing::WriteBytes(Content() / m.file, shipped);
  }
  EXPECT_EQ(StartError(), "") << "the shipped files, put back, start the game";
}

TEST_F(ContentMutation, KeysTwiceAMissingFirstSceneAndAMissingSettingsFileSayWhat) {
  std::string menu = ReadTextFile(Content() / "scenes/Menu.json");
  // Spliced in as text because a parsed object cannot hold one key twice. The new name goes after
  // the first brace and the file's own name follows it.
  testing::WriteBytes(Content() / "scenes/Menu.json", "{\"name\": \"Menu\", " + menu.substr(menu.find('{') + 1));
  EXPECT_THAT(StartError(), HasSubstr((Content() / "scenes/Menu.json").string() + ": /name: duplicate key"));

  std::filesystem::remove(Content() / "scenes/Menu.json");
  EXPECT_EQ(StartError(), "no scene named \"Menu\" in " + (Content() / "scenes").string() +
                              " (scenes found: MapaLivre, PistaCidade, PistaSerra)");

  // Menu.json is still gone at this point, so the expected message also fixes the order: the
  // settings are read before the first scene is looked up.
  std::filesystem::remove(Content() / "config/links.json");
  EXPECT_EQ(StartError(), "cannot read " + (Content() / "config/links.json").string() + ": No such file or directory");
}

}  // namespace
}  // namespace slammed
