// Where the preference store lives when the caller does not choose a file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace slammed {

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> ProcessEnvironment(const char* name);

// $XDG_DATA_HOME/slammed/prefs.sqlite3 when XDG_DATA_HOME is an absolute path, otherwise
// $HOME/.local/share/slammed/prefs.sqlite3. Throws PrefStoreError when neither is usable.
// The directory is not created here.
std::filesystem::path DefaultPrefsPath(const EnvLookup& env = ProcessEnvironment);

}  // namespace slammed
