// The physics library's memory: small blocks kept on free lists by size and handed out again, so a
// running race's collision pairs coming and going reach the heap only when they pass their peak.
#pragma once

#include <cstddef>

namespace slammed::bullet_memory {

// Blocks up to this size are recycled; larger ones go to the heap each time.
inline constexpr std::size_t kLargestRecycled = 4096;

// The hooks the physics library allocates through (installed before main starts).
void* Allocate(std::size_t size);
void Free(void* block);

// Whether the hooks above are installed (off in sanitizer builds, where the heap's own checks of
// every block matter more than the recycling).
bool Installed();

}  // namespace slammed::bullet_memory
