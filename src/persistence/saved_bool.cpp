// The saved-boolean preference encoding.
#include "persistence/saved_bool.h"

#include <exception>

#include "platform/prefs/pref_store.h"

namespace slammed {

bool SavedBool::Write(PrefStore& store, std::string_view key, bool value) {
  try {
    store.SetInt(key, value ? 1 : 0);
    return true;
  } catch (const std::exception&) {
    // Catches what derives from std::exception; another thrown type passes through.
    return false;
  }
}

bool SavedBool::Read(const PrefStore& store, std::string_view key, bool fallback) {
  // The fallback takes the same encoding, so an absent entry with fallback true compares 1 == 1.
  return store.GetInt(key, fallback ? 1 : 0) == 1;
}

}  // namespace slammed
