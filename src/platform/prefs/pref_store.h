// PrefStore: the key-value preference store the game remembers everything in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/errors.h"

namespace slammed {

enum class PrefKind { Int, Float, Text };

std::string_view PrefKindName(PrefKind kind);  // "int", "float", "text"

using PrefValue = std::variant<std::int32_t, float, std::string>;

inline PrefKind KindOf(const PrefValue& v) { return static_cast<PrefKind>(v.index()); }

// Raised when a store cannot be opened or written at all (missing or read-only directory).
class PrefStoreError : public GameError {
 public:
  using GameError::GameError;
};

// Entries remember their kind. A read of an absent key, or of a key holding another kind,
// gives the caller's default. Writes replace the entry whatever kind it had.
class PrefStore {
 public:
  virtual ~PrefStore() = default;

  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual std::int32_t GetInt(std::string_view key, std::int32_t def) const = 0;
  virtual float GetFloat(std::string_view key, float def) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view def) const = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;

  // The entry as stored, or nothing.
  virtual std::optional<PrefValue> Find(std::string_view key) const = 0;

  // Copies the text entry under `key` into `out`, reusing its buffer, so a caller that keeps
  // `out` reads without allocating. False, and `out` untouched, when the key is absent or holds
  // another kind.
  virtual bool ReadText(std::string_view key, std::string& out) const;

  // Every entry whose key starts with `prefix`, in ascending key order.
  virtual void ForEach(std::string_view prefix,
                       const std::function<void(const std::string& key, const PrefValue& value)>& fn) const = 0;

  // Makes every write so far durable. Throws PrefStoreError when it cannot; the writes stay
  // pending for the next commit. An in-memory store does nothing.
  virtual void Commit() = 0;

  // The frame's save, as the world runs it at the end of each frame: Commit() with its failure
  // reported instead of thrown. The first failure of a run is logged; later ones are only counted
  // until a save works again, which logs the count. Returns whether everything is saved.
  bool Save() noexcept;

  // How long the last save keeps retrying a failing commit.
  static constexpr std::chrono::milliseconds kQuitPatience{2000};

  // The last save before the process ends: retries a failing commit for up to `patience`, then
  // logs once what was lost (with the count of failed saves). Returns whether everything written
  // is saved; the caller turns false into a failing exit status. Later saves stay quiet.
  virtual bool SaveAtQuit(std::chrono::milliseconds patience = kQuitPatience) noexcept;

  // Failed saves since the last one that worked.
  std::size_t FailedSaves() const { return failedSaves_; }

 protected:
  // Logs the count of a run of failed saves that nothing has reported yet; for destructors.
  void ReportUnsavedAtClose() noexcept;

 private:
  std::size_t failedSaves_ = 0;
  bool lossReported_ = false;  // the last save reported what was lost
};

}  // namespace slammed
