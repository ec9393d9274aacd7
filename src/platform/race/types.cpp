// Registers the racing kit's components, their scene fields and handlers.
#include "platform/race/types.h"

#include <string>

#include "platform/engine/registry.h"
#include "platform/race/race_path.h"
#include "platform/race/race_tracker.h"
#include "platform/race/race_ui.h"
#include "platform/race/racer_statistics.h"
#include "platform/ui/widgets.h"

namespace slammed {

// Written in content as "Circuit", "TimeTrial" or "Checkpoints".
template <>
struct FieldTraits<RaceType> {
  // Connects the racing components to scene content by name. The two FieldTraits specialisations
  // translate enum values to and from text, and RegisterRaceTypes lists each component's fields
  // and callable handlers in the global registry. The specialisations stand before that function
  // because C++ requires them to be declared before the first use that would instantiate the
  // general template.
  static void Read(RaceType& out, const Json& j, const RefResolver&) {
    if (j == "Circuit") out = RaceType::Circuit;
    else if (j == "TimeTrial") out = RaceType::TimeTrial;
    else if (j == "Checkpoints") out = RaceType::Checkpoints;
    else throw FieldError("expected \"Circuit\", \"TimeTrial\" or \"Checkpoints\"");
  }
  static Json Write(const RaceType& t) {
    // Whatever is neither Circuit nor TimeTrial is written as "Checkpoints", so a new race type
    // needs its own branch here as well as in Read.
    return t == RaceType::Circuit ? "Circuit" : t == RaceType::TimeTrial ? "TimeTrial" : "Checkpoints";
  }
};

// Written as "SpeedTrap" or "TimeCheckpoint".
template <>
struct FieldTraits<CheckpointType> {
  // The match is exact, including case: "speedtrap" throws a FieldError and leaves out unchanged.
  static void Read(CheckpointType& out, const Json& j, const RefResolver&) {
    if (j == "SpeedTrap") out = CheckpointType::SpeedTrap;
    else if (j == "TimeCheckpoint") out = CheckpointType::TimeCheckpoint;
    else throw FieldError("expected \"SpeedTrap\" or \"TimeCheckpoint\"");
  }
  static Json Write(const CheckpointType& t) { return t == CheckpointType::SpeedTrap ? "SpeedTrap" : "TimeCheckpoint"; }
};

void RegisterRaceTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a later call returns without adding the types again.
  done = true;
  Registry& reg = Registry::Global();
  using S = RaceSettings;

  // Each setting is reached through two member pointers, first def_ and then the member of
  // RaceSettings, so content names it directly on the component. The strings are the names content
  // uses; renaming a C++ member leaves them valid, but changing a string breaks scenes that use
  // it.
  reg.Type<RaceTracker>("RaceTracker")
      .Field("raceType", &RaceTracker::def_, &S::raceType)
      .Field("laps", &RaceTracker::def_, &S::laps)
      .Field("opponentCount", &RaceTracker::def_, &S::opponentCount)
      .Field("opponentTemplates", &RaceTracker::def_, &S::opponentTemplates)
      .Field("ResourceFolder", &RaceTracker::def_, &S::ResourceFolder)
      .Field("playerCarName", &RaceTracker::def_, &S::playerCarName)
      .Field("playerGridSlot", &RaceTracker::def_, &S::playerGridSlot)
      .Field("countdownSeconds", &RaceTracker::def_, &S::countdownSeconds)
      .Field("checkpointStartTime", &RaceTracker::def_, &S::checkpointStartTime)
      .Field("addLapTrigger", &RaceTracker::def_, &S::addLapTrigger)
      .Field("autopilotAfterFinish", &RaceTracker::def_, &S::autopilotAfterFinish)
      .Field("playerGraceSeconds", &RaceTracker::def_, &S::playerGraceSeconds)
      .Field("ui", &RaceTracker::ui_)
      .Handler("StartCountdown", &RaceTracker::StartCountdown)
      .Handler("SetPlayerAutopilot", &RaceTracker::SetPlayerAutopilot);

  // The handler here is "StartCountDown" with a capital D, unlike the tracker's "StartCountdown";
  // RaceUi's delayed start passes this exact spelling to Invoke.
  reg.Type<RaceUi>("RaceUi")
      .Field("tracker", &RaceUi::tracker_)
      .Field("countdownText", &RaceUi::countdownText_)
      .Field("raceCompletedText", &RaceUi::raceCompletedText_)
      .Field("startButton", &RaceUi::startButton_)
      .Field("autoStartDelay", &RaceUi::autoStartDelay_)
      .Handler("StartCountDown", &RaceUi::StartCountDown)
      .Handler("StartCountDownAfter", &RaceUi::StartCountDownAfter)
      .Handler("ShowRaceCompleted", &RaceUi::ShowRaceCompleted);

  reg.Type<RacePathNode>("RacePathNode")
      .Field("targetSpeed", &RacePathNode::targetSpeed)
      .Field("radius", &RacePathNode::radius);
  reg.Type<RaceCheckpoint>("RaceCheckpoint")
      .Field("checkpointType", &RaceCheckpoint::checkpointType)
      .Field("timeToAdd", &RaceCheckpoint::timeToAdd);
  reg.Type<RaceGridSlot>("RaceGridSlot");
  // No fields are listed, since the tracker fills in a racer's statistics while the game runs.
  reg.Type<RacerStatistics>("RacerStatistics");
  reg.Type<RaceLapTrigger>("RaceLapTrigger");
}

}  // namespace slammed
