// Test helper: an in-memory preference store that counts every call, and one whose writes fail.
#pragma once

#include <cstddef>

#include "platform/prefs/memory_pref_store.h"

namespace slammed::testing {

// Counts the calls that pass through its overrides and forwards them unchanged, so a test can
// prove that an operation never reached the store. Size, ForEach and DeleteKey are not overridden
// and leave the count alone, which lets tests inspect or empty the store freely.
class RecordingPrefStore : public MemoryPrefStore {
 public:
  // Mutable because the read overrides are const and must still count. Tests reset it to 0 right
  // before the step they measure.
  mutable std::size_t calls = 0;  // reads and writes alike

  void SetInt(std::string_view k, std::int32_t v) override { ++calls; MemoryPrefStore::SetInt(k, v); }
  void SetFloat(std::string_view k, float v) override { ++calls; MemoryPrefStore::SetFloat(k, v); }
  void SetString(std::string_view k, std::string_view v) override { ++calls; MemoryPrefStore::SetString(k, v); }
  std::int32_t GetInt(std::string_view k, std::int32_t d) const override { ++calls; return MemoryPrefStore::GetInt(k, d); }
  float GetFloat(std::string_view k, float d) const override { ++calls; return MemoryPrefStore::GetFloat(k, d); }
  std::string GetString(std::string_view k, std::string_view d) const override {
    ++calls;
    return MemoryPrefStore::GetString(k, d);
  }
  bool HasKey(std::string_view k) const override { ++calls; return MemoryPrefStore::HasKey(k); }
  std::optional<PrefValue> Find(std::string_view k) const override { ++calls; return MemoryPrefStore::Find(k); }
  bool ReadText(std::string_view k, std::string& out) const override { ++calls; return MemoryPrefStore::ReadText(k, out); }
};

// A store that cannot be written (a read-only location).
class FailingPrefStore : public MemoryPrefStore {
 public:
  // Throws before reaching the base, so nothing is stored, while reads keep working as in the base
  // class.
  void SetInt(std::string_view, std::int32_t) override { throw PrefStoreError("read-only store"); }
  void SetFloat(std::string_view, float) override { throw PrefStoreError("read-only store"); }
  void SetString(std::string_view, std::string_view) override { throw PrefStoreError("read-only store"); }
};

}  // namespace slammed::testing
