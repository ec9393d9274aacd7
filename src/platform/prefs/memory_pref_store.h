// MemoryPrefStore: a preference store that lives in memory only (tests and benchmarks).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/prefs/pref_slots.h"
#include "platform/prefs/pref_store.h"

namespace slammed {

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
  std::size_t Size() const { return live_; }

 private:
  // Slots of the same kind as the SQLite store's: a deleted key keeps its slot, marked not live.
  void MarkLive(PrefSlot& slot);

  PrefSlots entries_;
  std::size_t live_ = 0;
};

}  // namespace slammed
