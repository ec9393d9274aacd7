// The fixed game step: how many 1/60 s steps a frame of real time runs.
#pragma once

#include <algorithm>
#include <cmath>

namespace slammed::frontend {

// The game steps at a fixed `step` whatever the display's rate: a slow frame runs several steps,
// a fast one may run none, and the remainder carries to the next frame. A stall (a dragged
// window, a breakpoint) is not caught up beyond `maxFrame` seconds.
struct FixedStepClock {
  double step = 1.0 / 60.0;
  double maxFrame = 0.25;
  double pending = 0;

  // Adds a frame of `dt` real seconds; returns the steps to run now. Negative or not-a-number
  // frames add nothing.
  int Advance(double dt) {
    if (!(dt > 0)) dt = 0;
    pending += std::min(dt, maxFrame);
    // A hair of tolerance, so sixty frames of 1/60 s run sixty steps despite rounding.
    const int n = static_cast<int>(std::floor(pending / step + 1e-9));
    pending = std::max(0.0, pending - n * step);
    return n;
  }
};

}  // namespace slammed::frontend
