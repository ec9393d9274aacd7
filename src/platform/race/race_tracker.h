// RaceTracker: the racing kit's race manager (preferences, hooks, grid, countdown, laps, ranks, respawn).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/race/race_hooks.h"
#include "platform/race/race_path.h"
#include "platform/race/racer_statistics.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

class RaceUi;

// Circuit: laps against the opponents, ranked by race position.
// TimeTrial: the player alone against the clock (no opponents are created), over the laps.
// Checkpoints: laps against the opponents while each racer's clock runs down; checkpoints add
//   time and a racer whose clock reaches 0 is out (ranked behind every finisher).
enum class RaceType { Circuit = 0, TimeTrial = 1, Checkpoints = 2 };

// Grid: racers on their slots, waiting for the countdown. Running: from the end of the countdown
// until every racer has finished. Completed: every racer finished.
enum class RacePhase { Grid, Countdown, Running, Completed };

// The kit's own preference entries, read (when present) after the preference hooks ran.
struct RacePreferenceKeys {
  static constexpr const char* laps = "RaceLaps";            // int, 1 or more
  static constexpr const char* opponents = "RaceOpponents";  // int, 0 or more
  static constexpr const char* raceType = "RaceType";        // int, a RaceType code
};

struct RaceSettings {
  RaceType raceType = RaceType::Circuit;
  int laps = 3;
  int opponentCount = 5;
  // Resource paths of the opponents' cars, used in turn (opponent i takes entry i % size).
  std::vector<std::string> opponentTemplates;
  // The player's car is the resource ResourceFolder + playerCarName; no player car when the name
  // is empty.
  std::string ResourceFolder = "PlayerVehicles/";
  std::string playerCarName;
  // Grid slot of the player; out of range (the default -1) puts the player behind the opponents.
  int playerGridSlot = -1;
  float countdownSeconds = 3;
  // Checkpoint races: seconds on every racer's clock at the start.
  float checkpointStartTime = 30;
  // Adds the kit's RaceLapTrigger to every racer. A game that counts laps with its own trigger
  // component switches this off, or every finish-line crossing would count twice.
  bool addLapTrigger = true;
  // After the player's finish the car drives on along the racing line by itself.
  bool autopilotAfterFinish = true;
  // Seconds a player who has not finished may go on once the last opponent is out of the race;
  // then their race ends without a finish (ranked behind every finisher).
  float playerGraceSeconds = 20;
};

// The scene's race manager (one per race map). At its start it loads the race preferences (the
// hooks first, then the kit's own entries), then creates the racers on the grid slots: every
// opponent, then the player's car, each with a RacerStatistics; opponents (and the player on
// autopilot) drive the racing line made of the path nodes. Cars are held on the grid (a kinematic
// body, or the rig switched off when the car has no body) until the countdown ends. With a
// physics system in the world, the layer "IgnoreCollision" ignores "Carro" and itself.
//
// The race manager's start-up priority is the default 0, so with the game's priorities (spawner
// 125, cars 130, ...) the racers exist before any game controller starts.
class RaceTracker : public Component {
 public:
  explicit RaceTracker(RaceSettings settings = {});

  // The scene's race manager, or nullptr when the scene has no race.
  static RaceTracker* Instance();

  // Settings as they stand; hooks and the preference loader change them before the grid is set.
  RaceSettings& Settings() { return def_; }
  const RaceSettings& Settings() const { return def_; }
  RaceType Type() const { return def_.raceType; }
  RacePhase Phase() const { return phase_; }
  bool Running() const { return phase_ == RacePhase::Running; }
  // The resource the player's car is created from (ResourceFolder + playerCarName).
  std::string PlayerCarResource() const { return def_.ResourceFolder + def_.playerCarName; }

  // Loads the preferences and creates the racers, once; Start calls it (and StartCountdown does
  // when called first).
  void SetUpRace();

  // ---- racers ----
  // In creation order; destroyed cars are left out.
  std::vector<RacerStatistics*> Racers() const;
  RacerStatistics* Player() const { return player_.get(); }
  // Racers by live position (rank 1 first).
  std::vector<RacerStatistics*> Standings() const;

  // ---- the racing line ----
  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  GameObject* Node(int index) const;
  // The racing line as a rig path: the nodes from `firstNode` on, looping, with the scene's brake
  // zones.
  AiPath RacingLine(int firstNode = 0) const;
  // Laps whose times a racer has room for from the start (more laps still count).
  static constexpr int kReservedLaps = 1024;

  // ---- countdown ----
  // Starts the countdown (the race UI's start operations call this): OnCountdownStarted, then
  // the countdown begins (OnCountdownBegan, except in a time trial). Ignored unless on the grid.
  void StartCountdown();
  // Seconds of countdown left (0 outside the countdown).
  float CountdownRemaining() const;
  // Game time since the racers were released (0 before).
  float RaceTime() const;
  // Seconds left before a player who has not finished is taken out of the race, once every
  // opponent is out; a negative number while that wait has not begun.
  float PlayerGraceRemaining() const;

  // ---- respawn ----
  // Puts `car` (a racer's root object) 0.1 above the last path node it passed (its grid slot
  // before the first node), with the node's rotation and zero velocities, on the physics layer
  // "IgnoreCollision" for `collisionFreeSeconds`, then back on "Carro". Only while the race runs
  // and the racer has not finished; otherwise nothing happens (false).
  bool Respawn(GameObject& car, float collisionFreeSeconds);
  // While the race runs, a car upside down for kUpsideDownSeconds, or below kStuckKmh with the
  // throttle on for kStuckSeconds, is respawned when a computer drives it (collision-free for
  // kTroubleCollisionFreeSeconds); for the player's car a respawn is only offered
  // (RacerStatistics::RespawnOffered) until it drives again or is respawned.
  static constexpr double kUpsideDownSeconds = 2;
  static constexpr double kStuckSeconds = 5;
  static constexpr float kStuckKmh = 2;
  static constexpr float kTroubleCollisionFreeSeconds = 4;

  // ---- the player's autopilot ----
  // On: the player's car drives the racing line by itself from its next node; off: the player's
  // inputs again (reset to none). Nothing happens while the race has no player car (before its
  // grid is set, or without a player car); PlayerAutopilot then stays false.
  void SetPlayerAutopilot(bool on);
  bool PlayerAutopilot() const { return autopilot_; }

  void Start() override;
  void Update() override;

 private:
  friend class RacerStatistics;
  friend void RegisterRaceTypes();

  template <class Fn>
  void CallHooks(const char* what, Fn fn);
  void LoadPreferences();
  void CollectTrack();
  void CreateRacers();
  RacerStatistics* AddRacer(GameObject& car, GameObject* slot, bool player);
  void Hold(RacerStatistics& racer);
  void Go();
  void Release();
  void Track(RacerStatistics& racer);
  void WatchForTrouble(RacerStatistics& racer, double now);
  void CountLap(RacerStatistics& racer);
  void Finish(RacerStatistics& racer, bool knockedOut, bool didNotFinish = false);
  void CheckPlayerGrace();
  void PlayerRaceEnd(RacerStatistics& racer);
  void UpdateRanks();
  void EndCollisionFree(RacerStatistics& racer);
  void FillRacingLine(AiPath& path, int firstNode) const;
  // Sets `rig` on the racing line from `firstNode`, reusing the storage of its current path.
  void DriveRacingLine(VehicleRig& rig, int firstNode) const;

  RaceSettings def_;
  Ref<RaceUi> ui_;  // scene setting; else the scene's RaceUi

  bool setUp_ = false;
  RacePhase phase_ = RacePhase::Grid;
  double countdownEnd_ = 0;
  double raceStart_ = 0;
  bool autopilot_ = false;
  int finishers_ = 0;
  int knockedOut_ = 0;
  double graceEnd_ = -1;  // game time the player's race ends without a finish; -1 when not waiting

  std::vector<Ref<GameObject>> nodes_;
  std::vector<float> nodeRadius_;
  std::vector<Ref<GameObject>> checkpoints_;
  std::vector<Ref<GameObject>> slots_;
  std::vector<Ref<VehicleBrakeZone>> brakeZones_;
  std::vector<Ref<Component>> hooks_;
  long long hooksFrame_ = -1;
  bool trackCollected_ = false;
  std::vector<Ref<RacerStatistics>> racers_;
  std::vector<RacerStatistics*> rankScratch_;  // UpdateRanks' list, kept between frames
  std::vector<std::size_t> rankOrder_;         // racers_ indices in the last ranking's order
  Ref<RacerStatistics> player_;
  struct HoldState {
    Ref<RacerStatistics> racer;
    bool wasKinematic = false;
    bool rigDisabled = false;
  };
  std::vector<HoldState> held_;
};

}  // namespace slammed
