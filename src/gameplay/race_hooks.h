// The game's race hooks: the lap-and-checkpoint trigger on the cars, the countdown start after the intro, and the steps added to the racing kit's flow.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/race/race_hooks.h"

namespace slammed {

class RacerStatistics;

// On a racing car: counts laps at the finish line (only once every path node of the lap was
// passed) and registers each of the lap's checkpoints once. Without `statistics` set it uses the
// RacerStatistics on its own object.
class AtualizarStatistics : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;

  Ref<RacerStatistics> statistics;
};

// Bound to the event at the end of the map's intro animation.
class StartingRaceCountDown : public Component {
 public:
  // Asks the race UI to start the countdown (it ignores a second start).
  void StartCountDownAfterAnimation();
};

// The steps the game adds to the racing kit's flow, on a race map (any active object):
// - preferences: the saved car choice picks the player's car, ResourceFolder + nomeCarros[index];
//   the kit's own lap trigger is switched off, since every racer counts with AtualizarStatistics;
// - each opponent created: recorded in GameController.carrosOponnents[countCarros], countCarros + 1;
// - the player's car created: linked as the save controller's car before its start-up reads the store;
// - countdown started: banner hidden; countdown began (never in a time trial): controls shown;
// - the player finished first: the prize map unlocked; race-completed text: controls hidden, banner shown.
class RaceMapHooks : public Component, public RaceHooks {
 public:
  void OnRacePreferencesLoading(RaceTracker& race) override;
  void OnOpponentCarCreated(RaceTracker& race, GameObject& car, int index) override;
  void OnPlayerCarCreated(RaceTracker& race, GameObject& car) override;
  void OnCountdownStarted(RaceTracker& race) override;
  void OnCountdownBegan(RaceTracker& race) override;
  void OnPlayerFinished(RaceTracker& race, int rank) override;
  void OnRaceCompletedTextShown(RaceTracker& race) override;

  // The race-preference loader's additions.
  std::vector<std::string> nomeCarros;
  int index = 0;
  std::string ResourceFolder = "PlayerVehicles/";
  // The race manager's addition: opponents created so far.
  int countCarros = 0;
};

}  // namespace slammed
