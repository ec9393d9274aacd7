// MemoryPrefStore: a hash map of entries; ordered walks sort the matching keys on demand.
#include "platform/prefs/memory_pref_store.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace slammed {

void MemoryPrefStore::SetInt(std::string_view key, std::int32_t value) {
  Set(key, PrefValue(std::in_place_type<std::int32_t>, value));
}

void MemoryPrefStore::SetFloat(std::string_view key, float value) {
  Set(key, PrefValue(std::in_place_type<float>, value));
}

void MemoryPrefStore::SetString(std::string_view key, std::string_view value) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    // Reuse the old text's buffer when the entry already holds text.
    if (auto* text = std::get_if<std::string>(&it->second)) {
      text->assign(value);
    } else {
      it->second = std::string(value);
    }
    return;
  }
  entries_.emplace(std::string(key), PrefValue(std::in_place_type<std::string>, value));
}

void MemoryPrefStore::Set(std::string_view key, PrefValue value) {
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second = std::move(value);
    return;
  }
  entries_.emplace(std::string(key), std::move(value));
}

const PrefValue* MemoryPrefStore::Lookup(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

std::int32_t MemoryPrefStore::GetInt(std::string_view key, std::int32_t def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<std::int32_t>(value) : nullptr;
  return v ? *v : def;
}

float MemoryPrefStore::GetFloat(std::string_view key, float def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<float>(value) : nullptr;
  return v ? *v : def;
}

std::string MemoryPrefStore::GetString(std::string_view key, std::string_view def) const {
  const PrefValue* value = Lookup(key);
  const auto* v = value ? std::get_if<std::string>(value) : nullptr;
  return v ? *v : std::string(def);
}

bool MemoryPrefStore::HasKey(std::string_view key) const { return entries_.contains(key); }

void MemoryPrefStore::DeleteKey(std::string_view key) {
  if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
}

bool MemoryPrefStore::ReadText(std::string_view key, std::string& out) const {
  const PrefValue* value = Lookup(key);
  const auto* text = value ? std::get_if<std::string>(value) : nullptr;
  if (!text) return false;
  out.assign(*text);
  return true;
}

std::optional<PrefValue> MemoryPrefStore::Find(std::string_view key) const {
  const PrefValue* value = Lookup(key);
  if (!value) return std::nullopt;
  return *value;
}

void MemoryPrefStore::ForEach(
    std::string_view prefix,
    const std::function<void(const std::string& key, const PrefValue& value)>& fn) const {
  // Copies of the keys, so the callback may change the store while we walk.
  std::vector<std::string> keys;
  for (const auto& [key, value] : entries_) {
    if (key.starts_with(prefix)) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    if (const PrefValue* value = Lookup(key)) fn(key, *value);
  }
}

}  // namespace slammed
