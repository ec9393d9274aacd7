// Where the store goes by default, and that opening it there creates the directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/prefs/default_location.h"
#include "platform/prefs/temp_dir.h"

namespace slammed {
namespace {

namespace fs = std::filesystem;
using slammed::testing::TempDir;
using Environment = std::map<std::string, std::string>;

EnvLookup From(const Environment& env) {
  // The closure holds its own copy of the map, because callers below pass temporaries that are
  // gone before a stored lookup might run.
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    // An unset variable gives nullopt, which differs from one set to empty text; the cases below
    // cover both.
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DefaultPrefsPath, PrefersAnAbsoluteXdgDataHomeThenHome) {
  struct Case {
    const char* name;
    Environment env;
    const char* expected;
  };
  // An absolute XDG_DATA_HOME is used as it stands, and HOME may then be absent. An empty or
  // relative one is passed over, and .local/share is added under HOME.
  const Case cases[] = {
      {"XDG_DATA_HOME set", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}}, "/data/slammed/prefs.sqlite3"},
      {"XDG_DATA_HOME unset", {{"HOME", "/home/p"}}, "/home/p/.local/share/slammed/prefs.sqlite3"},
      {"XDG_DATA_HOME empty", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/slammed/prefs.sqlite3"},
      {"XDG_DATA_HOME relative", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
       "/home/p/.local/share/slammed/prefs.sqlite3"},
      {"only XDG_DATA_HOME", {{"XDG_DATA_HOME", "/data"}}, "/data/slammed/prefs.sqlite3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DefaultPrefsPath(From(c.env)), fs::path(c.expected));
  }
}

TEST(DefaultPrefsPath, NeitherUsableIsAnError) {
  // A relative HOME is refused as well, not resolved against the working directory.
  const Environment cases[] = {{}, {{"HOME", ""}}, {{"HOME", "relative"}, {"XDG_DATA_HOME", "also/relative"}}};
  for (const Environment& env : cases) EXPECT_THROW(DefaultPrefsPath(From(env)), PrefStoreError);
}

TEST(OpenDefaultPrefStore, CreatesTheMissingPrivateDirectoriesAndOpensTheStoreThere) {
  TempDir dir;
  // None of these directories exists yet, fresh-home included. The store is reached through HOME
  // first and through XDG_DATA_HOME later, so both must lead to the same file.
  const fs::path data = dir / "fresh-home/.local/share";
  {
    // The block closes the store before it is opened again. No Commit is called, so the value has
    // to survive through the store's destruction alone.
    auto store = OpenDefaultPrefStore(From({{"HOME", (dir / "fresh-home").native()}}));
    EXPECT_EQ(store->File(), data / "slammed/prefs.sqlite3");
    store->SetInt("k", 1);
  }
  struct stat st {};
  ASSERT_EQ(::stat((data / "slammed").c_str(), &st), 0);
  // The mask drops the file-type bits; 0700 leaves access to the owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Opening again finds what was stored.
  EXPECT_EQ(OpenDefaultPrefStore(From({{"XDG_DATA_HOME", data.native()}}))->GetInt("k", 0), 1);
}

TEST(OpenDefaultPrefStore, AFileInTheWayOfTheDirectoryIsAnError) {
  TempDir dir;
  // The file takes the very name the store's directory needs under XDG_DATA_HOME, and the failure
  // must surface as PrefStoreError.
  slammed::testing::WriteBytes(dir / "slammed", "not a directory");
  EXPECT_THROW(OpenDefaultPrefStore(From({{"XDG_DATA_HOME", dir.Path().native()}})), PrefStoreError);
}

}  // namespace
}  // namespace slammed
