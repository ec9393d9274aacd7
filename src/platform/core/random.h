// The world's seeded random source: every draw in the game goes through one of these.
#pragma once

#include <cstdint>
#include <random>

namespace slammed {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }

  // Uniform whole number in [lo, hi], both included; lo when hi < lo.
  int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Drawn by hand rather than with std::uniform_int_distribution so the sequence is the same
    // on every standard library.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do r = engine_(); while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
  }

  // Uniform float in [lo, hi], both ends reachable.
  float Range(float lo, float hi) {
    double u = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740991.0);  // [0, 1]
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace slammed
