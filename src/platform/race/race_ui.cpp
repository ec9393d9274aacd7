// RaceUi: start button, countdown text and race-completed text of the race's interface.
#include "platform/race/race_ui.h"

#include <cmath>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/singleton.h"
#include "platform/race/race_tracker.h"
#include "platform/ui/widgets.h"

namespace slammed {

// Turns the race manager's phase into what the player sees and passes start requests back to it.
// Awake hides both texts and wires the button, Start may schedule an automatic start, and Update
// reads the tracker's phase each frame, so no countdown state is kept here.
RaceUi* RaceUi::Instance() { return SceneSingleton<RaceUi>::Instance(); }

RaceTracker* RaceUi::Tracker() const { return tracker_ ? tracker_.get() : RaceTracker::Instance(); }

void RaceUi::StartCountDown() {
  if (RaceTracker* t = Tracker()) t->StartCountdown();
}

void RaceUi::StartCountDownAfter(float seconds) {
  // The delayed call goes by handler name, so this string must match the one RegisterRaceTypes
  // gives StartCountDown.
  Invoke("StartCountDown", std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
}

void RaceUi::ShowRaceCompleted() {
  Text* text = raceCompletedText_.get();
  if (!text) return;
  text->gameObject().SetActive(true);
  text->SetEnabled(true);
  text->SetText(kRaceCompletedText);
}

bool RaceUi::RaceCompletedShown() const {
  const Text* text = raceCompletedText_.get();
  return text && text->IsActiveAndEnabled();
}

void RaceUi::Awake() {
  if (Text* t = countdownText_.get()) t->SetEnabled(false);
  if (Text* t = raceCompletedText_.get()) t->SetEnabled(false);
  if (Button* b = startButton_.get(); b && !listening_) {
    listening_ = true;
    // Each click tests this reference first, so a click after the UI is destroyed starts nothing.
    Ref<RaceUi> self(this);
    b->onClick.AddListener([self] {
      if (self) self->StartCountDown();
    });
  }
}

void RaceUi::Start() {
  if (autoStartDelay_ >= 0) StartCountDownAfter(autoStartDelay_);
}

void RaceUi::Update() {
  RaceTracker* t = Tracker();
  if (!t) return;
  if (t->Phase() != RacePhase::Grid)
    if (Button* b = startButton_.get(); b && b->gameObject().ActiveSelf()) b->gameObject().SetActive(false);
  Text* text = countdownText_.get();
  if (!text) return;
  if (t->Phase() == RacePhase::Countdown) {
    text->SetEnabled(true);
    // With 2.3 seconds left this shows 3; the lower bound of 1 keeps a remainder of exactly 0 from
    // showing "0".
    text->SetText(std::to_string(std::max(1, static_cast<int>(std::ceil(t->CountdownRemaining())))));
  } else if (t->Phase() == RacePhase::Running && t->RaceTime() < 1) {
    text->SetEnabled(true);
    text->SetText(kGoText);
  } else {
    text->SetEnabled(false);
  }
}

}  // namespace slammed
