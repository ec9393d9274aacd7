// Animator: plays an animator controller on its object — float parameters and triggers by name,
// states advancing with game time, clip events fired as playback passes them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/engine/component.h"

namespace slammed {

void RegisterAnimTypes();

class Animator : public Component {
 public:
  const AnimatorControllerPtr& Controller() const { return controller_; }
  // Replaces the controller (validated; throws ContentError) and resets parameters and state.
  void SetController(AnimatorControllerPtr controller);

  // Setting an unknown name (or a name of another parameter type) changes nothing and logs a
  // warning, once per name for this animator. Values set while disabled are kept and take effect
  // when the animator is enabled again; disabling keeps the current state and time.
  void SetFloat(const std::string& name, float value);
  // The value, or 0 for an unknown name.
  float GetFloat(std::string_view name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // A set trigger stays set until a transition consumes it or it is reset.
  bool IsTriggerSet(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Jumps to a state now, from its start; an unknown name logs a warning and changes nothing.
  void Play(const std::string& state);
  // "" when there is no controller or no state.
  const std::string& CurrentState() const { return state_; }
  // Seconds played in the current state (scaled by its speed and the animator's).
  double StateTime() const { return stateTime_; }

  float Speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }

  // Advances the state machine by `dt` seconds: takes trigger transitions, then plays, firing
  // every clip event whose time is passed. Update() calls it with the frame's game time.
  void Advance(double dt);

  void Awake() override;
  void Update() override;

 private:
  friend void RegisterAnimTypes();
  // Resets parameters and state when the controller was replaced (also through the scene field).
  void Sync();
  void Reset();
  void Enter(const std::string& state);
  void TakeTransitions();
  void WarnOnce(const std::string& name, std::string_view line);
  // The float parameter's index in the controller, or -1 for an unknown name or a trigger.
  int FloatIndex(std::string_view name) const;
  // Fires, in time order, the clip's events at playback times in (from, to] ([from, to] when
  // includeFrom); returns false when a handler changed the state.
  bool FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);

  AnimatorControllerPtr controller_;
  float speed_ = 1;
  // Values by the controller's parameter index (a trigger's entry is unused): one block, not a
  // node per parameter, and kept across resets.
  std::vector<float> floats_;
  std::set<std::string, std::less<>> triggers_;
  std::set<std::string, std::less<>> warned_;
  std::string state_;
  const AnimatorState* stateDef_ = nullptr;  // state_ in the controller, or nullptr
  const AnimationClip* clipDef_ = nullptr;   // the clip it plays, or nullptr
  double stateTime_ = 0;
  bool entered_ = false;  // the current state's events at time 0 are still due
  const AnimatorController* applied_ = nullptr;
  std::uint64_t epoch_ = 0;  // bumps on every state entry, so events stop when a handler changes state  // the controller parameters and state come from
};

}  // namespace slammed
