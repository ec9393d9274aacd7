// MemoryPrefStore: a preference store that lives in memory only (tests, and the SQLite store's cache).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/prefs/pref_store.h"

namespace slammed {

// Lets hash containers keyed by std::string be searched with a string_view without allocating.
// Deliberately not noexcept: the standard library then keeps each key's hash in its node, so a
// search compares hashes before keys and a rehash never hashes a key again.
struct PrefKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

class MemoryPrefStore : public PrefStore {
 public:
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;

  std::int32_t GetInt(std::string_view key, std::int32_t def) const override;
  float GetFloat(std::string_view key, float def) const override;
  std::string GetString(std::string_view key, std::string_view def) const override;

  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  std::optional<PrefValue> Find(std::string_view key) const override;
  bool ReadText(std::string_view key, std::string& out) const override;

  // The callback may write or delete entries: keys it deletes before they are reached are
  // skipped, keys it adds are not visited.
  void ForEach(std::string_view prefix,
               const std::function<void(const std::string& key, const PrefValue& value)>& fn) const override;

  void Commit() override {}

  // The entry in place, or nullptr; stays valid until the key is deleted.
  const PrefValue* Lookup(std::string_view key) const;
  void Set(std::string_view key, PrefValue value);
  std::size_t Size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>> entries_;
};

}  // namespace slammed
