// RacerStatistics (one racer's laps, nodes, checkpoints, times, rank) and the kit's RaceLapTrigger.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/race/race_path.h"

namespace slammed {

class RaceTracker;
class VehicleRig;

// Added by the RaceTracker to every car it creates (or taken over when the car template has one);
// the tracker fills it and keeps it up to date each frame. Game code reads it and uses the two
// statistics operations, NewLap and RegisterCheckpoint.
class RacerStatistics : public Component {
 public:
  RaceTracker* Tracker() const { return tracker_.get(); }
  VehicleRig* Rig() const { return rig_.get(); }
  bool IsPlayer() const { return player_; }
  // Creation order among the racers (opponents first, the player last).
  int RacerIndex() const { return index_; }

  // ---- path nodes of the current lap ----
  // True once every node of this lap was passed (false on a track without nodes).
  bool PassedAllNodes() const;
  int NodesPassed() const { return nextNode_; }
  int NextNode() const { return nextNode_; }
  // The node last passed, in this lap or an earlier one; -1 before the first one.
  int LastPassedNode() const { return lastNode_; }

  // ---- the lap's checkpoints and their passed flags (parallel lists, same length) ----
  int CheckpointCount() const { return static_cast<int>(checkpoints_.size()); }
  // The checkpoint's object, or nullptr when it was destroyed. IndexOutOfRangeError past the list.
  GameObject* Checkpoint(int index) const;
  bool CheckpointPassed(int index) const;
  void SetCheckpointPassed(int index, bool passed);

  // ---- the two statistics operations ----
  // Counts a new lap: the lap time is kept, the lap's node progress and checkpoint flags are
  // cleared; the racer finishes when that was the last lap. Does not look at PassedAllNodes (the
  // caller decides). Ignored (false) unless the race runs and this racer has not finished.
  bool NewLap();
  // Adds `timeToAdd` to the racer's clock (TimeLeft) and, for a speed trap, records the racer's
  // speed. Ignored (false) unless the race runs and this racer has not finished; a time that is
  // not a finite number adds nothing.
  bool RegisterCheckpoint(CheckpointType type, float timeToAdd);

  // ---- results ----
  // Laps counted so far, and the lap being driven (1-based; stays at the last lap after the finish).
  int LapsCompleted() const { return lapsCompleted_; }
  int Lap() const;
  const std::vector<float>& LapTimes() const { return lapTimes_; }
  float BestLapTime() const;  // 0 before the first lap
  // Seconds since the start; frozen at the finish.
  float RaceTime() const;
  // The live position, 1 = leading; equals FinalRank once finished. 0 before the grid is set.
  int Rank() const { return rank_; }
  bool Finished() const { return finished_; }
  // Ran out of time in a checkpoint race (also Finished, ranked behind every finisher).
  bool KnockedOut() const { return knockedOut_; }
  // The race ended for the player before they finished: every opponent was out and the grace
  // time ran out (also Finished, ranked behind every finisher).
  bool DidNotFinish() const { return didNotFinish_; }
  // Crossed the finish line of the last lap (neither knocked out nor out of the race).
  bool CrossedFinish() const { return finished_ && !knockedOut_ && !didNotFinish_; }
  // Won the race: crossed the finish line first.
  bool Won() const { return CrossedFinish() && finalRank_ == 1; }
  int FinalRank() const { return finalRank_; }
  float FinishTime() const { return finishTime_; }
  // The racer's clock: counts down only in a checkpoint race; checkpoints add to it.
  float TimeLeft() const { return timeLeft_; }
  float TimeAdded() const { return timeAdded_; }
  int CheckpointsRegistered() const { return checkpointsRegistered_; }
  const std::vector<float>& SpeedTrapSpeeds() const { return speedTrapSpeeds_; }  // km/h
  // How far the racer got, in nodes (each lap counts its nodes plus the finish line, then the
  // share of the way to the next node): the ranking key while racing.
  float Progress() const { return progress_; }
  // While a respawn keeps the car off the cars' layer.
  bool CollisionFree() const { return collisionFree_; }
  // The player's car has been upside down or stuck long enough that a respawn is offered.
  bool RespawnOffered() const { return respawnOffered_; }

 private:
  friend class RaceTracker;
  friend void RegisterRaceTypes();

  Ref<RaceTracker> tracker_;
  Ref<VehicleRig> rig_;
  bool player_ = false;
  int index_ = 0;
  Vec3 gridPosition_{};
  Quat gridRotation_{};
  Vec3 lastPosition_{};

  int nextNode_ = 0;
  int lastNode_ = -1;
  std::vector<Ref<GameObject>> checkpoints_;
  std::vector<bool> checkpointsPassed_;

  int lapsCompleted_ = 0;
  std::vector<float> lapTimes_;
  double lapStart_ = 0;
  int rank_ = 0;
  bool finished_ = false;
  bool knockedOut_ = false;
  bool didNotFinish_ = false;
  int finalRank_ = 0;
  float finishTime_ = 0;
  float timeLeft_ = 0;
  float timeAdded_ = 0;
  int checkpointsRegistered_ = 0;
  std::vector<float> speedTrapSpeeds_;
  float progress_ = 0;

  bool collisionFree_ = false;
  double collisionFreeUntil_ = 0;
  std::vector<Ref<GameObject>> collisionFreeObjects_;

  double troubleSince_ = -1;  // when the car last turned over or got stuck; -1 while it drives
  bool respawnOffered_ = false;
};

// The kit's lap and checkpoint counter on a racer's car (the tracker adds it unless the race's
// addLapTrigger setting is off, for a game that counts with its own trigger component). On each
// trigger the car enters: a collider tagged "FinishLine" or "Finish" counts a new lap when every
// path node of the lap was passed; a collider carrying a RaceCheckpoint registers that checkpoint
// once per lap (every matching unpassed entry of the lap's list). Both run for one collider.
class RaceLapTrigger : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace slammed
