// Free lists by size class for the physics library's small blocks, behind its allocation hooks.
#include "platform/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <new>

namespace slammed::bullet_memory {
namespace {

// Each block carries a 16-byte header with its size class in front of what the caller gets, so
// Free knows where the block goes back; 16 keeps the caller's block aligned as malloc's are.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = kLargestRecycled / kGranule;
constexpr std::uint32_t kLarge = 0xFFFFFFFFu;

struct FreeBlock {
  FreeBlock* next;
};

// The physics runs on the main thread, but worlds may be built by tests on others: a spin lock,
// uncontended in practice, keeps the lists whole.
std::atomic_flag gLock = ATOMIC_FLAG_INIT;
std::array<FreeBlock*, kClasses> gFree{};

struct Locked {
  Locked() {
    while (gLock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Locked() { gLock.clear(std::memory_order_release); }
};

std::uint32_t& ClassOf(void* header) { return *static_cast<std::uint32_t*>(header); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kInstall = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstall = false;
#else
constexpr bool kInstall = true;
#endif
#else
constexpr bool kInstall = true;
#endif

void* AllocateHook(std::size_t size) { return Allocate(size); }
void FreeHook(void* block) { Free(block); }

// Installed during static initialisation, before anything can have asked the library for memory.
const bool gInstalled = [] {
  if (kInstall) btAlignedAllocSetCustom(&AllocateHook, &FreeHook);
  return kInstall;
}();

// An empty list takes kRefill blocks of its class in one allocation and keeps all but the one
// asked for: a race that brings more cars together than before grows its lists in steps, not a
// block at a time in its frames. Blocks of a class never go back to the system, so a slab is
// never freed either.
constexpr std::size_t kRefill = 32;

void* Refill(std::size_t cls) {
  const std::size_t block = kHeader + (cls + 1) * kGranule;
  auto* slab = static_cast<char*>(::operator new(block * kRefill, std::nothrow));
  if (!slab) return ::operator new(block, std::nothrow);
  Locked lock;
  for (std::size_t i = kRefill - 1; i > 0; --i) {
    auto* b = reinterpret_cast<FreeBlock*>(slab + i * block);
    b->next = gFree[cls];
    gFree[cls] = b;
  }
  return slab;
}

}  // namespace

void* Allocate(std::size_t size) {
  const std::size_t cls = size == 0 ? 0 : (size - 1) / kGranule;
  if (cls >= kClasses) {
    void* header = ::operator new(kHeader + size, std::nothrow);
    if (!header) return nullptr;
    ClassOf(header) = kLarge;
    return static_cast<char*>(header) + kHeader;
  }
  void* header = nullptr;
  {
    Locked lock;
    if (FreeBlock* b = gFree[cls]) {
      gFree[cls] = b->next;
      header = b;
      // A list refilled by a teardown runs in the order the blocks were freed, all over the heap
      // and long out of the cache: the next block is asked for now, so the next allocation of
      // this size reads its link without waiting on memory.
      __builtin_prefetch(b->next);
    }
  }
  if (!header) header = Refill(cls);
  if (!header) return nullptr;
  ClassOf(header) = static_cast<std::uint32_t>(cls);
  return static_cast<char*>(header) + kHeader;
}

void Free(void* block) {
  if (!block) return;
  void* header = static_cast<char*>(block) - kHeader;
  const std::uint32_t cls = ClassOf(header);
  if (cls == kLarge || cls >= kClasses) {
    ::operator delete(header);
    return;
  }
  Locked lock;
  auto* b = static_cast<FreeBlock*>(header);
  b->next = gFree[cls];
  gFree[cls] = b;
}

bool Installed() { return gInstalled; }

}  // namespace slammed::bullet_memory
