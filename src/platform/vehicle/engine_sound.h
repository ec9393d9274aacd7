// The engine-sound kit: per engine note a synthesizer fed by an engine-speed source (the car's rig or
// a hold-to-rev pedal), the turbo whistle, and the listener marker. State only: the pitch and volume
// a mixer plays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

class VehicleRig;
class RevPedal;

// What a source tells the synthesizer about the engine this frame.
struct EngineSpeed {
  float rpm = 0;
  float load = 0;        // throttle 0..1
  bool running = false;
  float idleRpm = 800;
  float maxRpm = 7000;
};

// Base of the engine-speed sources. A note's synthesizer listens to the first enabled source on
// its own object; the workshop's engine test enables one and disables the other.
class EngineSpeedSource : public Component {
 public:
  virtual EngineSpeed Read() const = 0;
};

// Follows the VehicleRig on this object or the nearest one above it (found when the source starts,
// or set here).
class RigEngineSource : public EngineSpeedSource {
 public:
  void SetRig(VehicleRig* rig) { rig_ = rig; }
  VehicleRig* Rig() const { return rig_.get(); }
  EngineSpeed Read() const override;
  void Start() override;

 private:
  friend void RegisterVehicleTypes();
  Ref<VehicleRig> rig_;
};

// Follows a hold-to-rev pedal. Starts after the ordinary components and the save controller
// (priority 440) and takes its pedal when it starts: the one set here, else the one the installed
// locator returns, else the first RevPedal of the loaded scenes.
class PedalEngineSource : public EngineSpeedSource {
 public:
  static constexpr int kExecutionOrder = 440;
  int ExecutionOrder() const override { return kExecutionOrder; }

  using PedalLocator = std::function<RevPedal*()>;
  // Installs the game's way of finding the pedal (for instance its workshop's test button);
  // an empty function removes it. Process-wide.
  static void SetPedalLocator(PedalLocator locator);

  void SetPedal(RevPedal* pedal) { pedal_ = pedal; }
  RevPedal* Pedal() const { return pedal_.get(); }
  EngineSpeed Read() const override;
  void Start() override;

 private:
  friend void RegisterVehicleTypes();
  Ref<RevPedal> pedal_;
};

struct RevPedalDef {
  float idleRpm = 800;
  float maxRpm = 7000;
  float riseRate = 6000;   // rpm per second while held
  float fallRate = 4000;   // rpm per second after release
  // The pedal also counts as held while the pointer (first touch or left button) is held.
  bool followPointer = true;
};

// The hold-to-rev control: a simulated engine speed that climbs toward its maximum while held and
// falls back to idle when released.
class RevPedal : public Component {
 public:
  explicit RevPedal(RevPedalDef def = {});
  const RevPedalDef& Def() const { return def_; }

  // Scene bindings: press and release of the control.
  void Hold(bool held) { held_ = held; }
  void PointerDown() { held_ = true; }
  void PointerUp() { held_ = false; }
  bool Held() const;

  float Rpm() const { return rpm_; }
  void Step(float dt);
  void Update() override;

 private:
  friend void RegisterVehicleTypes();
  RevPedalDef def_;
  bool held_ = false;
  float rpm_ = 800;
};

// Marks the object engine sounds measure their distance to. A synthesizer without a listener set
// takes the first one of the loaded scenes when it starts.
class EngineSoundListener : public Component {};

struct EngineSynthDef {
  float referenceRpm = 3000;   // engine speed at which the recording plays at pitch 1
  float minPitch = 0.3f;
  float maxPitch = 3;
  float idleVolume = 0.45f;    // loudness with no throttle, before the master volume
  float rpmFollowRate = 12;    // 1/s: how fast the played engine speed follows the source
  float minDistance = 5;       // m: full volume up to here, then falling as minDistance / distance
  // Timbre of the note as a mixer synthesizes it: cylinders fire rpm / 60 * cylinders / 2 times
  // a second (four-stroke), brightness 0..1 weights the upper harmonics of each firing pulse,
  // roughness 0..1 lets pulses vary in strength (an uneven, burbling idle).
  int cylinders = 4;
  float brightness = 0.5f;
  float roughness = 0.2f;
};

// One engine note's synthesizer.
class EngineSynth : public Component {
 public:
  explicit EngineSynth(EngineSynthDef def = {});
  const EngineSynthDef& Def() const { return def_; }

  // 0..1 (clamped); the player's engine volume.
  float MasterVolume() const { return masterVolume_; }
  void SetMasterVolume(float v);

  void SetListener(GameObject* listener) { listener_ = listener; }
  GameObject* Listener() const { return listener_.get(); }

  // The first enabled engine-speed source on this object, or nullptr.
  EngineSpeedSource* ActiveSource() const;

  // The mixer's view, as of the last step.
  float Rpm() const { return rpm_; }
  // Where Rpm lies between the source's idle (0) and maximum (1).
  float RpmShare() const { return rpmShare_; }
  float Load() const { return load_; }
  bool Running() const { return running_; }
  // Distance fall-off toward the listener, 0..1 (1 without a listener).
  float Attenuation() const { return attenuation_; }
  float Pitch() const { return pitch_; }
  float Volume() const { return volume_; }

  void Step(float dt);
  void Start() override;
  void Update() override;

 private:
  friend void RegisterVehicleTypes();
  EngineSynthDef def_;
  float masterVolume_ = 1;
  Ref<GameObject> listener_;
  // The object's engine-speed sources in component order, found again when its component list
  // changes. An object rarely has more than two: those lie in the synthesizer itself, so the
  // frame's look-up reads no other memory; any further ones go to the list.
  static constexpr std::size_t kNearSources = 2;
  mutable std::array<Ref<EngineSpeedSource>, kNearSources> nearSources_{};
  mutable std::vector<Ref<EngineSpeedSource>> moreSources_;
  mutable std::size_t sourceCount_ = 0;
  mutable std::uint32_t componentsSeen_ = 0;
  mutable bool sourcesFound_ = false;
  float rpm_ = 0, rpmShare_ = 0, load_ = 0, pitch_ = 0, volume_ = 0, attenuation_ = 1;
  bool running_ = false;
};

struct TurboSoundDef {
  float spoolUpRate = 1.5f;    // spool per second at full throttle and full engine speed
  float spoolDownRate = 2.5f;  // spool per second off throttle
  float minRpmShare = 0.3f;    // below this share of the engine's range the turbo does not spool
  float basePitch = 0.8f;
  float pitchRange = 1.2f;     // pitch = basePitch + spool * pitchRange
  float boostVolumeGain = 1.3f;  // louder while the rig's boost fires (still capped at 1)
};

// The turbo whistle, on the first child of an engine note: it follows the note's synthesizer
// (its parent object) and the car's boost.
class TurboSound : public Component {
 public:
  explicit TurboSound(TurboSoundDef def = {});
  const TurboSoundDef& Def() const { return def_; }

  float MasterVolume() const { return masterVolume_; }
  void SetMasterVolume(float v);

  float Spool() const { return spool_; }   // 0..1
  float Pitch() const { return pitch_; }
  float Volume() const { return volume_; }
  // Times the throttle was lifted with the turbo spooled (the blow-off sound).
  int BlowOffs() const { return blowOffs_; }

  void Step(float dt);
  void Start() override;
  void Update() override;

 private:
  friend void RegisterVehicleTypes();
  TurboSoundDef def_;
  float masterVolume_ = 1;
  Ref<EngineSynth> synth_;
  Ref<VehicleRig> rig_;
  float spool_ = 0, pitch_ = 0, volume_ = 0, lastLoad_ = 0;
  int blowOffs_ = 0;
};

}  // namespace slammed
