// RaceUi: the race's interface: the start button, the countdown text and the race-completed text.
#pragma once

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class Button;
class RaceTracker;
class Text;

// Shows "3", "2", "1" (the whole seconds left, rounded up) during the countdown and "GO!" for a
// second after it, and the race-completed text at the end of the player's race. Texts are shown
// and hidden with their component's enabled flag (the race-completed text's object is also made
// active when shown). The start button, when set, starts the countdown and hides its object.
class RaceUi : public Component {
 public:
  static constexpr const char* kGoText = "GO!";
  static constexpr const char* kRaceCompletedText = "RACE COMPLETED";

  // The scene's race UI, or nullptr.
  static RaceUi* Instance();

  // The two start operations: now (the start button's), or after `seconds` of game time (a
  // negative or non-finite delay counts as 0). Both end in RaceTracker::StartCountdown, which
  // ignores a second start.
  void StartCountDown();
  void StartCountDownAfter(float seconds);

  // The race-end sequence's text; the tracker calls it when the player's race ends.
  void ShowRaceCompleted();
  bool RaceCompletedShown() const;

  // The race manager this UI drives: the one set in the scene, else the scene's.
  RaceTracker* Tracker() const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  friend void RegisterRaceTypes();

  Ref<RaceTracker> tracker_;
  Ref<Text> countdownText_;
  Ref<Text> raceCompletedText_;
  Ref<Button> startButton_;
  float autoStartDelay_ = -1;  // >= 0: starts the countdown by itself that long after its start
  bool listening_ = false;
};

}  // namespace slammed
