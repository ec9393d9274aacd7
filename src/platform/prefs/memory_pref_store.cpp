// MemoryPrefStore: entries in an index of slots; ordered walks sort the matching keys on demand.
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

void MemoryPrefStore::MarkLive(PrefSlot& slot) {
  if (slot.live) return;
  slot.live = true;
  ++live_;
}

void MemoryPrefStore::SetString(std::string_view key, std::string_view value) {
  PrefSlot& slot = entries_.Get(key).second;
  // Reuse the old text's buffer when the entry already holds text.
  if (auto* text = std::get_if<std::string>(&slot.value)) {
    text->assign(value);
  } else {
    slot.value.emplace<std::string>(value);
  }
  MarkLive(slot);
}

void MemoryPrefStore::Set(std::string_view key, PrefValue value) {
  PrefSlot& slot = entries_.Get(key).second;
  slot.value = std::move(value);
  MarkLive(slot);
}

const PrefValue* MemoryPrefStore::Lookup(std::string_view key) const {
  const PrefSlots::Entry* entry = entries_.Find(key);
  return entry && entry->second.live ? &entry->second.value : nullptr;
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

bool MemoryPrefStore::HasKey(std::string_view key) const { return Lookup(key) != nullptr; }

void MemoryPrefStore::DeleteKey(std::string_view key) {
  PrefSlots::Entry* entry = entries_.Find(key);
  if (!entry || !entry->second.live) return;
  // The slot stays, its text let go.
  entry->second.value.emplace<std::int32_t>(0);
  entry->second.live = false;
  --live_;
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
  // Slots are never erased and entries never move, so these pointers stay valid whatever the
  // callback writes or deletes; a slot deleted before it is reached is skipped.
  std::vector<const PrefSlots::Entry*> matching;
  entries_.ForAll([&](const PrefSlots::Entry& entry) {
    if (entry.second.live && entry.first.starts_with(prefix)) matching.push_back(&entry);
  });
  std::sort(matching.begin(), matching.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string key;  // the callback takes a std::string: one buffer, refilled per entry
  for (const auto* entry : matching) {
    if (!entry->second.live) continue;
    key.assign(entry->first);
    fn(key, entry->second.value);
  }
}

}  // namespace slammed
