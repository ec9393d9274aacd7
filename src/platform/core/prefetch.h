// Prefetch: a hint to bring memory into the cache before a loop over scattered objects reaches it.
#pragma once

#include <cstddef>

namespace slammed {

// Asks for the `bytes` from `p` on; a hint never faults, so it may run past an object's end.
inline void Prefetch(const void* p, std::size_t bytes = 64) {
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}

}  // namespace slammed
