// PrefStore: the key-value preference store the game remembers everything in.
#pragma once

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

  // Every entry whose key starts with `prefix`, in ascending key order.
  virtual void ForEach(std::string_view prefix,
                       const std::function<void(const std::string& key, const PrefValue& value)>& fn) const = 0;

  // Makes every write so far durable. The world calls it once at the end of each frame and on
  // shutdown; an in-memory store does nothing.
  virtual void Commit() = 0;
};

}  // namespace slammed
