// Hands AudioSnapshots from the frame to the audio thread without a lock: a triple buffer.
#pragma once

#include <array>
#include <atomic>

#include "frontend/audio_snapshot.h"

namespace slammed::frontend {

// One writer (the frame) and one reader (the audio callback). The writer fills Back() and
// publishes it; the reader takes the newest published snapshot. Neither ever waits for the
// other, and each slot keeps its storage, so after the first frames nobody allocates.
class AudioHandoff {
 public:
  // The writer's slot; it holds an older snapshot to overwrite.
  AudioSnapshot& Back() { return slots_[back_]; }
  // Makes the writer's slot the newest.
  void Publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }
  // The reader's view: the newest published snapshot (the same one again when nothing new came).
  const AudioSnapshot& Latest() {
    if (middle_.load(std::memory_order_acquire) & kFresh)
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return slots_[front_];
  }

 private:
  static constexpr int kIndex = 3, kFresh = 4;
  std::array<AudioSnapshot, 3> slots_;
  int back_ = 0;
  std::atomic<int> middle_{1};
  int front_ = 2;
};

}  // namespace slammed::frontend
