// Prefetch: a hint to bring memory into the cache before a loop over scattered objects reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace slammed {

// Asks for the `bytes` from `p` on; a hint never faults, so it may run past an object's end.
inline void Prefetch(const void* p, std::size_t bytes = 64) {
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}

// Asks for every cache line that [from, to) touches. A heap block rarely starts on a line, so an
// object of one line's size mostly spans two; and a loop that reads a few fields of an object
// asks for the lines of those fields, not for the whole object.
inline void PrefetchSpan(const void* from, const void* to) {
  auto at = reinterpret_cast<std::uintptr_t>(from) & ~std::uintptr_t{63};
  for (const auto end = reinterpret_cast<std::uintptr_t>(to); at < end; at += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(at));
}
template <class T>
void PrefetchObject(const T* p) { PrefetchSpan(p, p + 1); }

}  // namespace slammed
