// PrefSlots: the SQLite store's entries in memory, an open-addressing index over entries in an arena.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "platform/prefs/pref_store.h"

namespace slammed {

// An entry of the SQLite store in memory: its value while the key exists, and whether it changed
// since the last commit. A deleted key keeps its slot, so a key written again, and marking a key
// changed, never allocate once the key has been seen.
struct PrefSlot {
  PrefValue value;
  bool live = false;
  bool pending = false;
};

// Entries and their keys live in an arena and never move or go away before Clear(), so pointers
// to them stay valid whatever is added. The index holds each entry's hash beside its address, so
// a search touches one index cell and, only when the hashes agree, the entry: loading n entries
// costs a few large allocations and about one cache miss per entry.
class PrefSlots {
 public:
  struct Entry {
    std::string_view first;  // the key, in the arena
    PrefSlot second;
  };

  PrefSlots() = default;
  ~PrefSlots() { Clear(); }
  PrefSlots(const PrefSlots&) = delete;
  PrefSlots& operator=(const PrefSlots&) = delete;

  Entry* Find(std::string_view key) { return FindHashed(key, Hash(key)); }
  const Entry* Find(std::string_view key) const { return const_cast<PrefSlots*>(this)->Find(key); }
  // The entry of `key`; a new one (empty slot, key copied into the arena) when the key is new.
  Entry& Get(std::string_view key);
  // Room for `n` entries without growing the index.
  void Reserve(std::size_t n);
  // Loading many entries: Append() makes an entry that searches do not see yet, and Index() then
  // indexes all of them in one pass that fetches each one's cell ahead of its turn, so the cache
  // misses of a large load overlap. A key appended twice keeps its last slot.
  Entry& Append(std::string_view key);
  void Index();
  // Takes in the entries `other` has appended and not indexed, for the next Index(): a load read
  // in parallel appends into one PrefSlots per thread, then gathers them in one. `other` is
  // emptied and must not be `this`.
  void Absorb(PrefSlots&& other);
  std::size_t Size() const { return size_; }
  void Clear() noexcept;

  // Calls `fn(entry)` for every entry, in no particular order.
  template <typename Fn>
  void ForAll(Fn&& fn) const {
    for (const Cell& cell : cells_) {
      if (cell.entry) fn(*cell.entry);
    }
  }

 private:
  struct Cell {
    std::size_t hash = 0;
    Entry* entry = nullptr;
  };
  static std::size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  Entry* FindHashed(std::string_view key, std::size_t hash);
  Entry* Make(std::string_view key);
  void Place(const Cell& cell);  // into a free cell; the index has room
  void Grow(std::size_t cells);

  static std::pmr::memory_resource* Pages();
  static std::unique_ptr<std::pmr::monotonic_buffer_resource> NewArena();

  // Held by pointer, so another PrefSlots can take it over with the entries it holds.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_ = NewArena();
  std::pmr::vector<Cell> cells_{Pages()};  // a power of two in number, at most half of them used
  std::pmr::vector<Cell> appended_{Pages()};  // made by Append(), not indexed yet
  std::size_t size_ = 0;  // indexed entries
  // The arenas of absorbed slots, which hold some of the entries above; Clear() destroys the
  // entries before it lets them go.
  std::vector<std::unique_ptr<std::pmr::monotonic_buffer_resource>> absorbed_;
};

}  // namespace slammed
