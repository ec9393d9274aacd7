// AnimatorController: the data an animator plays — parameters with defaults, clips with timed
// events, states, trigger transitions and a default state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/event.h"
#include "platform/engine/registry.h"

namespace slammed {

enum class AnimatorParameterType { Float, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // floats only
};

// A handler fired when playback passes `time` (seconds into the clip).
struct AnimationEvent {
  float time = 0;
  Binding binding;
  // When set, the binding's target is the animator's own object (content that names no target).
  bool ownObject = false;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds; 0 or less is a clip that ends at once
  bool loop = false;
  std::vector<AnimationEvent> events;
};

struct AnimatorState {
  std::string name;
  std::string clip;  // a clip name, or empty: a state with nothing to play
  float speed = 1;
  // When the (non-looping) clip ends, the state moves on to `next` if it is set.
  std::string next;
};

// Taken when `trigger` is set while the current state is `from` ("" = from any state). The
// trigger is consumed.
struct AnimatorTransition {
  std::string from;
  std::string to;
  std::string trigger;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  const AnimatorParameter* FindParameter(std::string_view n) const;
  const AnimationClip* FindClip(std::string_view n) const;
  const AnimatorState* FindState(std::string_view n) const;
  // Throws ContentError when a state names a missing clip or state, a transition a missing
  // state or trigger parameter, or the default state is missing.
  void Validate() const;
  // True when every event fires on the animator's own object: then the controller holds nothing
  // of the copy it was read for, and copies of one template may share it.
  bool OwnObjectEventsOnly() const {
    for (const AnimationClip& c : clips)
      for (const AnimationEvent& e : c.events)
        if (!e.ownObject) return false;
    return true;
  }

  // Content form (inline in the animator's "controller" field):
  // {"name": "...", "parameters": [{"name": "aro", "type": "float", "default": 0}, {"name":
  //  "giroflex", "type": "trigger"}], "clips": [{"name": "...", "length": 1, "loop": false,
  //  "events": [{"time": 0.5, "target": "path" (absent: the animator's own object), "type":
  //  "Comp", "handler": "Fn", "arg": value}]}], "states": [{"name": "...", "clip": "...",
  //  "speed": 1, "next": "..."}], "transitions": [{"from": "...", "to": "...", "trigger": "..."}],
  //  "default": "..."}. Event targets resolve through `resolver`. Throws FieldError, whose text
  // starts with the JSON path below the controller ("/clips/0/length: expected a number").
  static std::shared_ptr<const AnimatorController> FromJson(const Json& j, const RefResolver& resolver);
  Json ToJson() const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

template <>
struct FieldTraits<AnimatorControllerPtr> {
  static void Read(AnimatorControllerPtr& out, const Json& j, const RefResolver& r) {
    out = j.is_null() ? nullptr
                      : ReadKept<const AnimatorController>(
                            j, r, [&] { return AnimatorController::FromJson(j, r); },
                            [](const AnimatorController& c) { return c.OwnObjectEventsOnly(); });
  }
  static Json Write(const AnimatorControllerPtr& c) { return c ? c->ToJson() : Json(nullptr); }
};

}  // namespace slammed
