// SavedBool: a flag kept as a preference integer, 1 for true and 0 for false.
#pragma once

#include <string_view>

namespace slammed {

class PrefStore;

struct SavedBool {
  // True when stored; false when the store raised an error, which is swallowed here.
  static bool Write(PrefStore& store, std::string_view key, bool value);
  // True exactly when the entry is the integer 1 (a stored 2 is false); `fallback` when absent.
  static bool Read(const PrefStore& store, std::string_view key, bool fallback);
};

}  // namespace slammed
