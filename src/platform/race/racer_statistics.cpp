// RacerStatistics and RaceLapTrigger: the per-racer counters and the kit's finish-line counter.
#include "platform/race/racer_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/race/race_tracker.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {
// Turns a car's trigger contacts into laps, checkpoint time and speed records. RaceLapTrigger
// looks up the RacerStatistics on its own object, which refuses changes unless the race runs and
// the racer is unfinished. Laps go on to the tracker's CountLap, while checkpoint time is added
// right here. The getters fall back to fixed values when the tracker is gone.
void CheckIndex(int index, std::size_t size) {
  if (index < 0 || static_cast<std::size_t>(index) >= size)
    throw IndexOutOfRangeError("checkpoint " + std::to_string(index) + " of a list of " + std::to_string(size));
}
}  // namespace

bool RacerStatistics::PassedAllNodes() const {
  const RaceTracker* t = tracker_.get();
  // With 4 nodes the indices run 0 to 3, so the lap is complete once nextNode_ reaches 4.
  return t && t->NodeCount() > 0 && nextNode_ >= t->NodeCount();
}

GameObject* RacerStatistics::Checkpoint(int index) const {
  CheckIndex(index, checkpoints_.size());
  return checkpoints_[static_cast<std::size_t>(index)].get();
}

bool RacerStatistics::CheckpointPassed(int index) const {
  CheckIndex(index, checkpointsPassed_.size());
  return checkpointsPassed_[static_cast<std::size_t>(index)];
}

void RacerStatistics::SetCheckpointPassed(int index, bool passed) {
  CheckIndex(index, checkpointsPassed_.size());
  checkpointsPassed_[static_cast<std::size_t>(index)] = passed;
}

bool RacerStatistics::NewLap() {
  RaceTracker* t = tracker_.get();
  if (!t || !t->Running() || finished_) return false;
  t->CountLap(*this);
  return true;
}

bool RacerStatistics::RegisterCheckpoint(CheckpointType type, float timeToAdd) {
  RaceTracker* t = tracker_.get();
  if (!t || !t->Running() || finished_) return false;
  ++checkpointsRegistered_;
  // The checkpoint is already counted above, so a NaN or infinite time changes only the clock
  // totals' update, not the count.
  if (std::isfinite(timeToAdd)) {
    timeLeft_ += timeToAdd;
    timeAdded_ += timeToAdd;
  }
  // A racer without a rig records 0, which keeps one entry per registered speed trap.
  if (type == CheckpointType::SpeedTrap) speedTrapSpeeds_.push_back(rig_ ? rig_->SpeedKmh() : 0.0f);
  return true;
}

int RacerStatistics::Lap() const {
  const RaceTracker* t = tracker_.get();
  int total = t ? std::max(1, t->Settings().laps) : 1;
  // With 3 laps set, 1 completed gives lap 2, and 3 completed gives min(4, 3) = 3.
  return std::min(lapsCompleted_ + 1, total);
}

float RacerStatistics::BestLapTime() const {
  return lapTimes_.empty() ? 0.0f : *std::min_element(lapTimes_.begin(), lapTimes_.end());
}

float RacerStatistics::RaceTime() const {
  if (finished_) return finishTime_;
  const RaceTracker* t = tracker_.get();
  return t ? t->RaceTime() : 0.0f;
}

void RaceLapTrigger::OnTriggerEnter(Collider& other) {
  auto* stats = GetComponent<RacerStatistics>();
  if (!stats) return;
  GameObject& hit = other.gameObject();
  const std::string& tag = hit.Tag();
  // The finish line is handled before the checkpoint: a new lap clears the passed flags, so an
  // object that is both registers its checkpoint for the lap just begun.
  if ((tag == "FinishLine" || tag == "Finish") && stats->PassedAllNodes()) stats->NewLap();
  if (auto* checkpoint = hit.GetComponent<RaceCheckpoint>()) {
    for (int i = 0; i < stats->CheckpointCount(); ++i) {
      if (stats->Checkpoint(i) == &hit && !stats->CheckpointPassed(i)) {
        stats->SetCheckpointPassed(i, true);
        stats->RegisterCheckpoint(checkpoint->checkpointType, checkpoint->timeToAdd);
      }
    }
  }
}

}  // namespace slammed
