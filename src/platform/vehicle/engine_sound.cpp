// The engine-sound kit's state: engine speed from a rig or a pedal, pitch and volume for the mixer.
#include "platform/vehicle/engine_sound.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {

namespace {

// Turns engine speed into the pitch and volume of an engine note and its turbo whistle. A source
// on the synthesizer's object reads a vehicle rig or a rev pedal; EngineSynth::Step smooths that
// reading into its own state, and TurboSound::Step builds its spool from that state. The Start
// methods fill in references that were not set beforehand, and those needing a scene-wide search
// share one result per frame. Each Step ignores a time step that is not positive and finite,
// leaving its state as it was.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The component on `object` or on the nearest ancestor that has one.
template <class T>
T* FindUpwards(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

PedalEngineSource::PedalLocator& Locator() {
  static PedalEngineSource::PedalLocator locator;
  return locator;
}

// Exponential approach: frame-rate independent and never overshoots.
float Approach(float current, float target, float rate, float dt) {
  return current + (target - current) * (1 - std::exp(-std::max(0.0f, rate) * dt));
}

}  // namespace

// ---- sources ----

void RigEngineSource::Start() {
  if (!rig_) rig_ = FindUpwards<VehicleRig>(gameObject());
}

EngineSpeed RigEngineSource::Read() const {
  const VehicleRig* rig = rig_.get();
  // The default reading is a stopped engine, which the synthesizer plays as silence.
  if (!rig) return {};
  return {.rpm = rig->EngineRpm(),
          .load = rig->EngineRunning() ? Clamp01(rig->Inputs().throttle) : 0.0f,
          .running = rig->EngineRunning(),
          .idleRpm = rig->IdleRpm(),
          .maxRpm = rig->RedlineRpm()};
}

void PedalEngineSource::SetPedalLocator(PedalLocator locator) { Locator() = std::move(locator); }

namespace {

// What the cars' sound parts look up in the scene when they start, pedal locator included. Cars
// created in one frame (a race's grid) share one walk of the scene; the next frame looks again.
struct SoundLookups {
  long long frame = -1;
  Ref<RevPedal> pedal;
  Ref<EngineSoundListener> listener;
};

// The record is a service of the world, so each world has its own. It is refilled in a later
// frame, so callers copy out the reference they need.
SoundLookups& LookupsOf(World& w) {
  SoundLookups* l = w.FindService<SoundLookups>();
  if (!l) l = &w.EmplaceService<SoundLookups>();
  if (l->frame != w.FrameCount()) {
    l->frame = w.FrameCount();
    // The game's locator (the workshop's test button) first, else any pedal in the scene.
    l->pedal = Locator() ? Locator()() : nullptr;
    if (!l->pedal) l->pedal = w.FindObjectOfType<RevPedal>();
    l->listener = w.FindObjectOfType<EngineSoundListener>();
  }
  return *l;
}

}  // namespace

void PedalEngineSource::Start() {
  if (!pedal_) pedal_ = LookupsOf(world()).pedal;
}

EngineSpeed PedalEngineSource::Read() const {
  const RevPedal* pedal = pedal_.get();
  if (!pedal) return {};
  // A pedal has no ignition: it reports a running engine even when released, and load is either
  // full or none.
  return {.rpm = pedal->Rpm(),
          .load = pedal->Held() ? 1.0f : 0.0f,
          .running = true,
          .idleRpm = pedal->Def().idleRpm,
          .maxRpm = pedal->Def().maxRpm};
}

// ---- pedal ----

RevPedal::RevPedal(RevPedalDef def) : def_(def), rpm_(def.idleRpm) {}

bool RevPedal::Held() const {
  if (held_) return true;
  return def_.followPointer && world().Input().pointerHeld;
}

void RevPedal::Step(float dt) {
  // Written as !(dt > 0) so that NaN is rejected too.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  if (Held()) rpm_ = std::min(def_.maxRpm, rpm_ + def_.riseRate * dt);
  else rpm_ = std::max(def_.idleRpm, rpm_ - def_.fallRate * dt);
}

void RevPedal::Update() { Step(static_cast<float>(world().DeltaTime())); }

// ---- synthesizer ----

EngineSynth::EngineSynth(EngineSynthDef def) : def_(def) {}

void EngineSynth::SetMasterVolume(float v) { masterVolume_ = Clamp01(v); }

EngineSpeedSource* EngineSynth::ActiveSource() const {
  const GameObject& object = gameObject();
  auto source = [&](std::size_t i) -> const Ref<EngineSpeedSource>& {
    return i < kNearSources ? nearSources_[i] : moreSources_[i - kNearSources];
  };
  bool stale = !sourcesFound_ || object.ComponentsVersion() != componentsSeen_;
  for (std::size_t i = 0; i < sourceCount_ && !stale; ++i) stale = !source(i);
  if (stale) {
    nearSources_ = {};
    moreSources_.clear();
    sourceCount_ = 0;
    for (auto& c : object.Components())
      if (auto* s = dynamic_cast<EngineSpeedSource*>(c.get())) {
        if (sourceCount_ < kNearSources) nearSources_[sourceCount_] = s;
        else moreSources_.emplace_back(s);
        ++sourceCount_;
      }
    componentsSeen_ = object.ComponentsVersion();
    sourcesFound_ = true;
  }
  for (std::size_t i = 0; i < sourceCount_; ++i)
    if (EngineSpeedSource* s = source(i).get(); s->Enabled()) return s;
  return nullptr;
}

void EngineSynth::Start() {
  if (!listener_)
    if (auto* l = LookupsOf(world()).listener.get()) listener_ = &l->gameObject();
}

void EngineSynth::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  EngineSpeedSource* source = ActiveSource();
  EngineSpeed s = source ? source->Read() : EngineSpeed{};
  running_ = s.running;
  load_ = Clamp01(s.load);
  rpm_ = Approach(rpm_, running_ ? std::max(0.0f, s.rpm) : 0.0f, def_.rpmFollowRate, dt);
  // At least 1, so equal idle and maximum speeds cannot divide by zero. With 800..7000, a speed of
  // 3900 gives 3100 / 6200 = 0.5.
  float range = std::max(1.0f, s.maxRpm - s.idleRpm);
  rpmShare_ = Clamp01((rpm_ - s.idleRpm) / range);
  // With the default settings 4500 rpm plays at 1.5, while 800 rpm would give 0.27 and is raised
  // to 0.3.
  pitch_ = std::clamp(rpm_ / std::max(1.0f, def_.referenceRpm), def_.minPitch, def_.maxPitch);

  attenuation_ = 1;
  if (const GameObject* l = listener_.get()) {
    float d = Vec3::Distance(gameObject().Position(), l->Position());
    float near = std::max(def_.minDistance, 0.01f);
    // With minDistance 5, a listener 20 m away gets 0.25. near is above zero, so d is too whenever
    // it divides.
    attenuation_ = d <= near ? 1.0f : near / d;
  }
  // Load and engine speed share the loudness above idle equally: at idleVolume 0.45, full load and
  // half the range give 0.45 + 0.55 * 0.75 = 0.86.
  float loudness = def_.idleVolume + (1 - def_.idleVolume) * (0.5f * load_ + 0.5f * rpmShare_);
  volume_ = running_ ? masterVolume_ * loudness * attenuation_ : 0.0f;
}

void EngineSynth::Update() { Step(static_cast<float>(world().DeltaTime())); }

// ---- turbo ----

TurboSound::TurboSound(TurboSoundDef def) : def_(def) {}

void TurboSound::SetMasterVolume(float v) { masterVolume_ = Clamp01(v); }

void TurboSound::Start() {
  if (!synth_)
    if (GameObject* parent = gameObject().Parent()) synth_ = parent->GetComponent<EngineSynth>();
  if (!synth_) synth_ = gameObject().GetComponent<EngineSynth>();
  if (!rig_) rig_ = FindUpwards<VehicleRig>(gameObject());
}

void TurboSound::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const EngineSynth* synth = synth_.get();
  float load = synth && synth->Running() ? synth->Load() : 0.0f;
  float share = synth ? synth->RpmShare() : 0.0f;
  // At the default rate, full load at half the range adds 1.5 * 0.5 = 0.75 spool per second.
  if (load > 0 && share > def_.minRpmShare) spool_ = std::min(1.0f, spool_ + def_.spoolUpRate * load * share * dt);
  else spool_ = std::max(0.0f, spool_ - def_.spoolDownRate * dt);
  // Counts a load that falls from above 0.5 to below 0.1 between two steps, so lastLoad_ must be
  // updated after this test. The spool compared has already lost this step's decay.
  if (lastLoad_ > 0.5f && load < 0.1f && spool_ > 0.5f) ++blowOffs_;
  lastLoad_ = load;

  const VehicleRig* rig = rig_.get();
  float gain = rig && rig->BoostActive() ? def_.boostVolumeGain : 1.0f;
  float attenuation = synth ? synth->Attenuation() : 1.0f;
  pitch_ = def_.basePitch + spool_ * def_.pitchRange;
  // Capped before the distance fall-off: 0.9 * 1.3 is held at 1, and an attenuation of 0.5 then
  // gives 0.5 rather than 0.585.
  volume_ = std::min(1.0f, masterVolume_ * spool_ * gain) * attenuation;
}

void TurboSound::Update() { Step(static_cast<float>(world().DeltaTime())); }

}  // namespace slammed
