// The game's start: the store opens while the content loads and the services start, yet its
// warnings and its failure come first, as when the store was opened before anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/game.h"
#include "platform/core/log.h"
#include "platform/engine/scene.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

namespace fs = std::filesystem;
using slammed::testing::TempDir;
using slammed::testing::WriteBytes;

// Corrupt puts plain text where the database should be, while InAMissingDirectory points into a
// directory the test never creates, so that the open itself must fail.
enum class StoreFile { Corrupt, InAMissingDirectory };
// Missing has no branch of its own in the test: the content path then stays at a directory that
// was never created.
enum class Content { Shipped, BrokenMenu, BrokenAds, Missing };
enum class Outcome { Menu, PrefStoreError, ContentError };

struct StartCase {
  const char* name;
  StoreFile store;
  Content content;
  Outcome outcome;
};

// Both InAMissingDirectory rows also have bad content, so two failures compete and the expected
// outcome says which one must reach the caller. The Corrupt rows have one failure at most, since a
// corrupt store only warns.
const StartCase kStarts[] = {
    {"a corrupt store starts on defaults, its warning first", StoreFile::Corrupt, Content::Shipped, Outcome::Menu},
    {"a broken scene fails after the store's warning", StoreFile::Corrupt, Content::BrokenMenu, Outcome::ContentError},
    {"broken ad settings fail after the store's warning", StoreFile::Corrupt, Content::BrokenAds, Outcome::ContentError},
    {"a store that cannot be opened wins over missing content", StoreFile::InAMissingDirectory, Content::Missing,
     Outcome::PrefStoreError},
    {"a store that cannot be opened wins over broken ad settings", StoreFile::InAMissingDirectory,
     Content::BrokenAds, Outcome::PrefStoreError},
};

TEST(GameStart, TheStoreIsReportedBeforeTheContentWhateverFails) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path store = c.store == StoreFile::Corrupt ? dir / "prefs.sqlite3" : dir / "nowhere" / "prefs.sqlite3";
    if (c.store == StoreFile::Corrupt) WriteBytes(store, "not a preference store at all");
    fs::path content = dir / "content";
    if (c.content == Content::Shipped) content = DefaultContentDir();
    if (c.content == Content::BrokenMenu || c.content == Content::BrokenAds) {
      // The shipped tree is copied whole and then one file is overwritten with an unclosed JSON
      // object, so nothing else can cause the failure.
      fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
      WriteBytes(content / (c.content == Content::BrokenMenu ? "scenes/Menu.json" : "config/ads.json"), "{");
    }

    // The sink has to exist before the Game is constructed, because the lines checked below are
    // logged during its construction.
    CapturingLogSink log;
    GameOptions options;
    options.prefs = store;
    options.content = content;
    std::optional<Outcome> outcome;
    std::string scene, error;
    try {
      Game game(std::move(options));
      outcome = Outcome::Menu;
      // Copied out as a string because the game is destroyed at the end of the try block.
      scene = game.GetWorld().ActiveScene()->Name();
    } catch (const PrefStoreError& e) {
      outcome = Outcome::PrefStoreError;
      error = e.what();
    } catch (const ContentError& e) {
      outcome = Outcome::ContentError;
      error = e.what();
    }
    ASSERT_EQ(outcome, c.outcome) << error;
    if (c.outcome == Outcome::Menu) {
      EXPECT_EQ(scene, Game::kFirstScene);
    }
    if (c.outcome == Outcome::ContentError) {
      EXPECT_NE(error.find(c.content == Content::BrokenMenu ? "Menu.json" : "ads.json"), std::string::npos) << error;
    }
    if (c.store == StoreFile::Corrupt) {
      // An ASSERT, since front() on an empty list would be undefined.
      ASSERT_FALSE(log.Lines().empty());
      EXPECT_NE(log.Lines().front().text.find("could not be read"), std::string::npos) << log.Lines().front().text;
      EXPECT_EQ(log.CountContaining("could not be read"), 1u);
      EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3.corrupt-1"));
    } else {
      // When the open fails, nothing may be logged at all, not even about the content that is bad
      // in the same row.
      EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Texts());
    }
  }
}

}  // namespace
}  // namespace slammed
