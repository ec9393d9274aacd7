// Counts every heap allocation of the benchmark binary that links counting_allocator.cpp.
#pragma once

#include <cstdint>

namespace slammed::bench {

// Allocations made through the global operator new since the process started.
std::uint64_t Allocations();

}  // namespace slammed::bench
