// PrefSlots: linear probing over a power-of-two index; entries and keys bump-allocated in an arena.
#include "platform/prefs/pref_slots.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace slammed {

namespace {

// Large blocks straight from the kernel with every page mapped at once: a large store touches
// thousands of fresh pages as it loads, and a fault for each costs more than the load's own work.
class PopulatedPages final : public std::pmr::memory_resource {
  static constexpr std::size_t kLarge = std::size_t{1} << 20;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (bytes < kLarge) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    return block;
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    if (bytes < kLarge) return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
    ::munmap(block, bytes);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace

std::pmr::memory_resource* PrefSlots::Pages() {
  static PopulatedPages pages;
  return &pages;
}

std::unique_ptr<std::pmr::monotonic_buffer_resource> PrefSlots::NewArena() {
  return std::make_unique<std::pmr::monotonic_buffer_resource>(Pages());
}

PrefSlots::Entry* PrefSlots::FindHashed(std::string_view key, std::size_t hash) {
  if (cells_.empty()) return nullptr;
  const std::size_t mask = cells_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Cell& cell = cells_[i];
    if (!cell.entry) return nullptr;
    if (cell.hash == hash && cell.entry->first == key) return cell.entry;
  }
}

PrefSlots::Entry* PrefSlots::Make(std::string_view key) {
  // The key's bytes, then the entry: both from the arena, so neither is ever freed on its own.
  std::string_view kept;
  if (!key.empty()) {
    auto* bytes = static_cast<char*>(arena_->allocate(key.size(), 1));
    std::copy(key.begin(), key.end(), bytes);
    kept = {bytes, key.size()};
  }
  return new (arena_->allocate(sizeof(Entry), alignof(Entry))) Entry{kept, {}};
}

void PrefSlots::Place(const Cell& cell) {
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = cell.hash & mask;
  while (cells_[i].entry) i = (i + 1) & mask;
  cells_[i] = cell;
  ++size_;
}

PrefSlots::Entry& PrefSlots::Get(std::string_view key) {
  const std::size_t hash = Hash(key);
  if (Entry* found = FindHashed(key, hash)) return *found;
  if (2 * (size_ + 1) > cells_.size()) Grow(std::max<std::size_t>(16, 2 * cells_.size()));
  Entry* entry = Make(key);
  Place({hash, entry});
  return *entry;
}

PrefSlots::Entry& PrefSlots::Append(std::string_view key) {
  // Room first, so an entry is never made and then lost to a failed push.
  if (appended_.size() == appended_.capacity()) appended_.reserve(std::max<std::size_t>(16, 2 * appended_.size()));
  Entry* entry = Make(key);
  appended_.push_back({Hash(key), entry});
  return *entry;
}

void PrefSlots::Absorb(PrefSlots&& other) {
  // Everything that can fail comes first, so a failure leaves both as they were.
  appended_.reserve(appended_.size() + other.appended_.size() + other.size_);
  absorbed_.reserve(absorbed_.size() + other.absorbed_.size() + 1);
  auto fresh = NewArena();
  appended_.insert(appended_.end(), other.appended_.begin(), other.appended_.end());
  other.appended_.clear();
  // Entries `other` had indexed move here unindexed; its cells then point at nothing it owns.
  for (const Cell& cell : other.cells_) {
    if (cell.entry) appended_.push_back(cell);
  }
  other.cells_.clear();
  other.size_ = 0;
  absorbed_.push_back(std::exchange(other.arena_, std::move(fresh)));
  for (auto& arena : other.absorbed_) absorbed_.push_back(std::move(arena));
  other.absorbed_.clear();
}

void PrefSlots::Index() {
  Reserve(size_ + appended_.size());
  const std::size_t mask = cells_.size() - 1;
  // Far enough ahead that a cell has arrived by its turn, near enough that it is still cached.
  constexpr std::size_t kAhead = 16;
  for (std::size_t n = 0; n < appended_.size(); ++n) {
    if (n + kAhead < appended_.size()) __builtin_prefetch(&cells_[appended_[n + kAhead].hash & mask]);
    const Cell& cell = appended_[n];
    // The entry itself is read only when a hash agrees: it is long out of the cache.
    std::size_t i = cell.hash & mask;
    for (; cells_[i].entry; i = (i + 1) & mask) {
      if (cells_[i].hash == cell.hash && cells_[i].entry->first == cell.entry->first) break;
    }
    if (Entry* same = cells_[i].entry) {
      same->second = std::move(cell.entry->second);
      cell.entry->~Entry();
    } else {
      cells_[i] = cell;
      ++size_;
    }
  }
  std::pmr::vector<Cell>(Pages()).swap(appended_);
}
void PrefSlots::Reserve(std::size_t n) {
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, 2 * n));
  if (wanted > cells_.size()) Grow(wanted);
  if (n > size_) appended_.reserve(n - size_);
}

void PrefSlots::Grow(std::size_t cells) {
  std::pmr::vector<Cell> grown(cells, Pages());
  const std::size_t mask = cells - 1;
  for (const Cell& cell : cells_) {
    if (!cell.entry) continue;
    std::size_t i = cell.hash & mask;
    while (grown[i].entry) i = (i + 1) & mask;
    grown[i] = cell;
  }
  cells_.swap(grown);
}

void PrefSlots::Clear() noexcept {
  for (Cell& cell : cells_) {
    if (cell.entry) cell.entry->~Entry();
  }
  for (Cell& cell : appended_) cell.entry->~Entry();
  appended_.clear();
  cells_.clear();
  cells_.shrink_to_fit();
  size_ = 0;
  arena_->release();
  absorbed_.clear();
}

}  // namespace slammed
