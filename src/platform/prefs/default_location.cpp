// Resolves the default preference file from the XDG base directories.
#include "platform/prefs/default_location.h"

#include <cstdlib>

#include "platform/prefs/pref_store.h"

namespace slammed {

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::filesystem::path DefaultPrefsPath(const EnvLookup& env) {
  std::filesystem::path base;
  // A relative or empty XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
    base = *xdg;
  } else if (auto home = env("HOME"); home && std::filesystem::path(*home).is_absolute()) {
    base = std::filesystem::path(*home) / ".local" / "share";
  } else {
    throw PrefStoreError(
        "cannot place the preference store: XDG_DATA_HOME is not an absolute path and HOME is not "
        "set to an absolute path");
  }
  return base / "slammed" / "prefs.sqlite3";
}

}  // namespace slammed
