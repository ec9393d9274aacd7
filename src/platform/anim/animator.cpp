// Animator playback: parameters, trigger transitions and clip events.
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace slammed {

namespace {
// Full clip cycles one advance may play; a longer jump skips the rest (and their events).
constexpr int kMaxCyclesPerAdvance = 1000;
}  // namespace

// Plays the states of a shared, read-only controller: an advance takes at most one trigger
// transition, moves the state's time on and fires the clip events that the step passed. Calls that
// change parameters or state run Sync first, which starts over when the controller pointer differs
// from the one last applied, so values, triggers and cached definitions belong to one controller.
// Entering a state bumps a counter, and event firing stops as soon as a handler has changed it.
void Animator::SetController(AnimatorControllerPtr controller) {
  // Throws before the assignment, so a refused controller leaves the old one playing.
  if (controller) controller->Validate();
  controller_ = std::move(controller);
  Sync();
}

void Animator::Sync() {
  if (controller_.get() != applied_) Reset();
}

void Animator::Reset() {
  applied_ = controller_.get();
  floats_.clear();
  triggers_.clear();
  warned_.clear();
  state_.clear();
  stateDef_ = nullptr;
  clipDef_ = nullptr;
  stateTime_ = 0;
  entered_ = false;
  // Counts even when no controller follows, so a handler that removes the controller also stops
  // the event loop it was called from.
  ++epoch_;
  if (!controller_) return;
  floats_.reserve(controller_->parameters.size());
  // Triggers get an unused 0 so that positions here match positions in the controller's parameter
  // list, which FloatIndex relies on.
  for (auto& p : controller_->parameters) floats_.push_back(p.type == AnimatorParameterType::Float ? p.defaultValue : 0.0f);
  if (!controller_->defaultState.empty()) Enter(controller_->defaultState);
  else if (!controller_->states.empty()) Enter(controller_->states.front().name);
}

void Animator::Enter(const std::string& state) {
  state_ = state;
  // Looked up once here, not every frame; a controller is never changed in place, and replacing
  // it resets the animator, which enters a state again.
  stateDef_ = controller_ ? controller_->FindState(state_) : nullptr;
  clipDef_ = stateDef_ && !stateDef_->clip.empty() ? controller_->FindClip(stateDef_->clip) : nullptr;
  stateTime_ = 0;
  entered_ = true;
  ++epoch_;
}

void Animator::WarnOnce(const std::string& name, std::string_view line) {
  // Reset empties the set, so a name can be warned about again under a new controller.
  if (!warned_.insert(name).second) return;
  Log::Warning(std::string(line) + " (Animator on \"" + gameObject().Path() + "\")");
}

bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) != nullptr;
}

int Animator::FloatIndex(std::string_view name) const {
  const AnimatorParameter* p = controller_ ? controller_->FindParameter(name) : nullptr;
  if (!p || p->type != AnimatorParameterType::Float) return -1;
  return static_cast<int>(p - controller_->parameters.data());
}

void Animator::SetFloat(const std::string& name, float value) {
  Sync();
  const int i = FloatIndex(name);
  if (i < 0) {
    WarnOnce(name, HasParameter(name) ? "Parameter '" + name + "' is not a float." : "Parameter '" + name + "' does not exist.");
    return;
  }
  floats_[static_cast<std::size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const {
  // A const call cannot run Sync, and floats_ may still be laid out for the previous controller,
  // so it must not be indexed here.
  if (controller_.get() != applied_) {  // not synced yet: the controller's defaults
    const AnimatorParameter* p = controller_ ? controller_->FindParameter(name) : nullptr;
    return p && p->type == AnimatorParameterType::Float ? p->defaultValue : 0.0f;
  }
  const int i = FloatIndex(name);
  return i < 0 ? 0.0f : floats_[static_cast<std::size_t>(i)];
}

void Animator::SetTrigger(const std::string& name) {
  Sync();
  const AnimatorParameter* p = controller_ ? controller_->FindParameter(name) : nullptr;
  if (!p || p->type != AnimatorParameterType::Trigger) {
    WarnOnce(name, p ? "Parameter '" + name + "' is not a trigger." : "Parameter '" + name + "' does not exist.");
    return;
  }
  triggers_.insert(name);
}

void Animator::ResetTrigger(const std::string& name) {
  Sync();
  triggers_.erase(name);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return controller_.get() == applied_ && triggers_.find(name) != triggers_.end();
}

void Animator::Play(const std::string& state) {
  Sync();
  if (!controller_ || !controller_->FindState(state)) {
    WarnOnce(state, "Animator state '" + state + "' does not exist.");
    return;
  }
  Enter(state);
}

void Animator::TakeTransitions() {
  if (triggers_.empty()) return;  // every transition waits for a trigger
  // The first match in the controller's order wins, and only its trigger is consumed; other
  // triggers stay set for a later advance.
  for (auto& t : controller_->transitions) {
    if (!t.from.empty() && t.from != state_) continue;
    auto it = triggers_.find(t.trigger);
    if (it == triggers_.end()) continue;
    triggers_.erase(it);
    Enter(t.to);
    return;
  }
}

bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
  if (clip.events.empty()) return true;
  const double length = std::max(0.0f, clip.length);
  // Events in time order (as clips are written) are walked as they are; others through a sorted index.
  auto earlier = [&](std::size_t a, std::size_t b) { return clip.events[a].time < clip.events[b].time; };
  std::vector<std::size_t> order;
  bool sorted = true;
  for (std::size_t i = 1; i < clip.events.size() && sorted; ++i) sorted = !earlier(i, i - 1);
  if (!sorted) {
    order.resize(clip.events.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), earlier);
  }
  auto at = [&](std::size_t k) { return sorted ? k : order[k]; };
  // Enter and Reset both change epoch_, so a difference after a handler means that the state was
  // entered anew, even if it is the same state.
  const std::uint64_t epoch = epoch_;
  auto fire = [&](const AnimationEvent& e) {
    // The binding is copied because the clip is shared and const; the target is filled in for this
    // call alone.
    Binding b = e.binding;
    if (e.ownObject) b.target = &gameObject();
    InvokeBinding(b, this, std::monostate{});
    return epoch_ == epoch;
  };
  auto inRange = [&](double t) { return (includeFrom ? t >= from : t > from) && t <= to; };

  // A looping clip of length 0 is handled here too, since the code below divides by the length.
  if (!clip.loop || length <= 0) {
    for (std::size_t k = 0; k < clip.events.size(); ++k) {
      const std::size_t i = at(k);
      // An event at 1.5 in a clip of length 1 fires at 1 rather than being lost.
      double t = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
      if (inRange(t) && !fire(clip.events[i])) return false;
    }
    return true;
  }
  // A looping clip: event times recur every `length` seconds.
  if (!std::isfinite(from) || !std::isfinite(to)) return true;
  // With length 2, a step from 1.5 to 4.5 covers cycles 0 to 2; an event at 0.5 has times 0.5, 2.5
  // and 4.5, and the last two fire.
  const double first = std::floor(from / length), last = std::floor(to / length);
  const double span = last - first;
  if (!std::isfinite(span)) return true;
  // Capped before the cast, as a huge double does not fit an int. The cycles kept are the latest
  // ones, counted back from `last`.
  const int cycles = static_cast<int>(std::min(span, static_cast<double>(kMaxCyclesPerAdvance)));
  const double start = last - cycles;
  for (int k = 0; k <= cycles; ++k) {
    for (std::size_t j = 0; j < clip.events.size(); ++j) {
      const std::size_t i = at(j);
      double local = std::clamp(static_cast<double>(clip.events[i].time), 0.0, length);
      double t = (start + k) * length + local;
      if (inRange(t) && !fire(clip.events[i])) return false;
    }
  }
  return true;
}

void Animator::Advance(double dt) {
  Sync();
  if (!controller_ || state_.empty()) return;
  TakeTransitions();
  const AnimatorState* st = stateDef_;
  if (!st) return;
  double step = dt * speed_ * st->speed;
  if (!(step > 0)) step = 0;  // no reverse playback; NaN plays nothing
  const double from = stateTime_, to = stateTime_ + step;
  // The first advance after an entry includes time 0; later ones leave out their start, so an
  // event on the boundary between two steps fires once.
  const bool includeFrom = entered_;
  entered_ = false;
  stateTime_ = to;
  const AnimationClip* clip = clipDef_;
  if (!clip) return;
  // An event's handler may replace the controller; this one stays alive until the clip is done.
  AnimatorControllerPtr keep = clip->events.empty() ? nullptr : controller_;
  // The handler's new state must stand, so the old state's `next` is not applied.
  if (!FireEvents(*clip, from, to, includeFrom)) return;
  // The next state starts at 0: a step to 1.2 in a clip of length 1 does not carry the extra 0.2
  // over.
  if (!clip->loop && to >= std::max(0.0f, clip->length) && !st->next.empty()) Enter(st->next);
}

void Animator::Awake() { Sync(); }

void Animator::Update() { Advance(world().DeltaTime()); }

}  // namespace slammed
