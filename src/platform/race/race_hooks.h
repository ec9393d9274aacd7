// RaceHooks: the points in the racing kit's flow where game code adds its own steps.
#pragma once

namespace slammed {

class GameObject;
class RaceTracker;

// A game component that also derives from RaceHooks takes part in every race of its scene: the
// tracker finds such components on the active objects of the loaded scenes (scene order) at each
// hook point and calls them, each call inside the world's error boundary, so a hook that throws
// is logged and the race goes on. Nothing to register and nothing to unregister: a destroyed or
// hidden component is simply not found. Every method has an empty default.
//
// Order within one race (each step happens once):
//   OnRacePreferencesLoading        the tracker's Start, before the kit reads its own entries
//   OnOpponentCarCreated x N        each opponent right after it was created, in creation order
//   OnPlayerCarCreated              the player's car, created last (so it is the newest car)
//   OnCountdownStarted              the countdown is started (the race UI's start operations)
//   OnCountdownBegan                the countdown begins; never in a time-trial race
//   OnPlayerFinished(rank)          the player's race ended, with the final rank
//   OnRaceCompletedTextShown        right after the race-completed text was shown
class RaceHooks {
 public:
  virtual ~RaceHooks() = default;

  // Runs first when the race loads its preferences: the place to choose the player's car
  // (race.Settings().playerCarName, race.Settings().ResourceFolder). The kit's own preference
  // entries are read after this and win over what the hook set for the values they cover.
  virtual void OnRacePreferencesLoading(RaceTracker& /*race*/) {}
  // `car` is the new car's root object; its creation steps ran, its start steps have not. It
  // already carries its RacerStatistics and sits on its grid slot.
  virtual void OnPlayerCarCreated(RaceTracker& /*race*/, GameObject& /*car*/) {}
  // `index` counts the opponents created before this one (0 for the first).
  virtual void OnOpponentCarCreated(RaceTracker& /*race*/, GameObject& /*car*/, int /*index*/) {}
  virtual void OnCountdownStarted(RaceTracker& /*race*/) {}
  virtual void OnCountdownBegan(RaceTracker& /*race*/) {}
  virtual void OnPlayerFinished(RaceTracker& /*race*/, int /*rank*/) {}
  virtual void OnRaceCompletedTextShown(RaceTracker& /*race*/) {}
};

}  // namespace slammed
