// Where the preference store lives when the caller does not choose a file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/prefs/sqlite_pref_store.h"

namespace slammed {

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> ProcessEnvironment(const char* name);

// $XDG_DATA_HOME/slammed/prefs.sqlite3 when XDG_DATA_HOME is an absolute path, otherwise
// $HOME/.local/share/slammed/prefs.sqlite3. Throws PrefStoreError when neither is usable.
// Only computes the path; nothing is created.
std::filesystem::path DefaultPrefsPath(const EnvLookup& env = ProcessEnvironment);

// Opens the store at DefaultPrefsPath(env), first creating the directories that are missing
// (mode 0700): on a first run the data directory does not exist yet. A file chosen by the
// player is opened with SqlitePrefStore::Open, which never creates directories.
// Throws PrefStoreError when a directory cannot be created or the store cannot be opened.
std::unique_ptr<SqlitePrefStore> OpenDefaultPrefStore(const EnvLookup& env = ProcessEnvironment);
// The same, the directories created here and the file opened in the background, as
// SqlitePrefStore::StartOpening does.
std::unique_ptr<SqlitePrefStore> StartOpeningDefaultPrefStore(const EnvLookup& env = ProcessEnvironment);

}  // namespace slammed
