// Resolves the default preference file from the XDG base directories and opens it there.
#include "platform/prefs/default_location.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/prefs/pref_store.h"

namespace slammed {
namespace fs = std::filesystem;

namespace {

// Creates `dir` and any missing parents, each private to the user as the XDG base directory
// rules ask for directories they create.
void CreateDirectories(const fs::path& dir) {
  fs::path partial;
  for (const fs::path& part : dir) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int err = errno;
    throw PrefStoreError("cannot create the preference directory '" + partial.native() +
                         "': " + std::generic_category().message(err));
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    throw PrefStoreError("cannot create the preference directory '" + dir.native() +
                         "': something that is not a directory is in the way");
  }
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

fs::path DefaultPrefsPath(const EnvLookup& env) {
  fs::path base;
  // A relative or empty XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    base = *xdg;
  } else if (auto home = env("HOME"); home && fs::path(*home).is_absolute()) {
    base = fs::path(*home) / ".local" / "share";
  } else {
    throw PrefStoreError(
        "cannot place the preference store: XDG_DATA_HOME is not an absolute path and HOME is not "
        "set to an absolute path");
  }
  return base / "slammed" / "prefs.sqlite3";
}

std::unique_ptr<SqlitePrefStore> OpenDefaultPrefStore(const EnvLookup& env) {
  const fs::path file = DefaultPrefsPath(env);
  CreateDirectories(file.parent_path());
  return SqlitePrefStore::Open(file);
}

std::unique_ptr<SqlitePrefStore> StartOpeningDefaultPrefStore(const EnvLookup& env) {
  const fs::path file = DefaultPrefsPath(env);
  CreateDirectories(file.parent_path());
  return SqlitePrefStore::StartOpening(file);
}

}  // namespace slammed
