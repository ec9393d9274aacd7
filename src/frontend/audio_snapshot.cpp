// Copies a world's sound state into an AudioSnapshot for the mixer.
#include "frontend/audio_snapshot.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/filters.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed::frontend {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;

// std::clamp hands a NaN straight back, so the finite check comes first. NaN and both infinities
// read 0, which makes a broken volume silent instead of full.
float Finite01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The address is the id: distinct among objects alive at the same time and constant while the
// object stays where it is, which lets the mixer match a voice from one capture to the next.
std::uint64_t IdOf(const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); }

// 32-bit FNV-1a, so a clip name gives the same seed on every run. The product wraps by design, and
// reading bytes as unsigned char keeps accented letters from being sign-extended.
std::uint32_t Hash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The search starts at the object itself and climbs, so the nearest rig wins. Null means the sound
// is not on a vehicle.
VehicleRig* RigAbove(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent())
    if (VehicleRig* r = o->GetComponent<VehicleRig>()) return r;
  return nullptr;
}

template <class T>
T* EnabledOn(const GameObject& o) {
  T* c = o.GetComponent<T>();
  return c && c->IsActiveAndEnabled() ? c : nullptr;
}

// Where `at` lies across the listener: -1 far left .. 1 far right, centred within `near` metres.
float PanOf(Vec3 at, const GameObject* ears, float near) {
  // Without a listener, or with the sound on top of it, there is no direction to pan by, so the
  // sound stays in the middle.
  if (!ears) return 0;
  const Vec3 d = at - ears->Position();
  const float dist = d.Magnitude();
  if (!std::isfinite(dist) || dist <= 1e-3f) return 0;
  const float across = d.Dot(ears->Rotation().Rotate({1, 0, 0}));
  // Dividing by at least `near` narrows the pan of close sounds. With near 5, a source 2 m
  // straight to the right gives 2 / 5 = 0.4, while one at 10 m gives 1. The detour through 0..1 is
  // there to use the clamp in Finite01.
  return Finite01(across / std::max(dist, std::max(near, 0.01f)) * 0.5f + 0.5f) * 2 - 1;
}

}  // namespace

void ClipSong(std::string_view clip, std::uint32_t& song, MusicPart& part) {
  const auto slash = clip.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? clip : clip.substr(slash + 1);
  const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : clip.substr(0, slash);
  part = name == "Caixa" ? MusicPart::Bass : name == "Corneta" ? MusicPart::Mids : name == "Twister" ? MusicPart::Highs : MusicPart::Full;
  // The part has to be known first, because it decides which text is hashed. "X/Caixa" and
  // "X/Corneta" both hash "X" and so share a song, while "X/Other" hashes its whole path.
  song = Hash(part == MusicPart::Full ? clip : folder);
}

float TyreSlip(const VehicleRig& rig) {
  const float v = rig.ForwardSpeed();
  if (!std::isfinite(v) || std::fabs(v) < 1.5f) return 0;
  const VehicleRigDef& def = rig.Def();
  const float grip = std::max(0.05f, def.tyreGrip) * kGravity;
  const float steer = rig.Wheel(kFrontLeft).steerAngle * kPi / 180;
  // A car with its front wheels at this angle follows a circle of radius wheelbase / tan(steer),
  // so this is v² / r. At 15 m/s, 5 degrees and a 2.5 m wheelbase it is about 7.9 m/s².
  const float lateral = v * v * std::fabs(std::tan(steer)) / std::max(0.1f, def.wheelbase);
  const float lateralShare = lateral / (grip * std::max(0.05f, rig.Behaviour().lateralGrip));
  const float longShare = std::fabs(rig.Acceleration()) / grip;
  // Slip starts at 75 % of the grip and is full at 110 %. With both grip factors at 1, the 7.9
  // m/s² corner uses 0.80 of it and gives about 0.15.
  float slip = (std::max(lateralShare, longShare) - 0.75f) / 0.35f;
  const float handbrake = Finite01(rig.Inputs().handbrake);
  // The handbrake counts in proportion to speed up to 10 m/s: fully pulled at 5 m/s it gives at
  // least 0.5.
  slip = std::max(slip, handbrake * std::min(1.0f, std::fabs(v) / 10));
  return Finite01(slip);
}

float ScrapeContact(const VehicleRig& rig) {
  int scraping = 0;
  for (const PhysicsWheel& w : rig.Wheels()) scraping += w.scraping ? 1 : 0;
  return static_cast<float>(scraping) / static_cast<float>(kWheelCount);
}

void CaptureAudio(const World& world, const AudioCaptureSettings& settings, AudioSnapshot& out) {
  // The serial rises on each capture, even when nothing sounds, because the mixer resynchronises
  // music on a new value.
  ++out.serial;
  out.engines.clear();
  out.turbos.clear();
  out.squeals.clear();
  out.scrapes.clear();
  out.music.clear();
  out.realisticSpeaker = settings.realisticSpeaker;

  // Where the ears are for sounds the kit does not place itself (tyres).
  const GameObject* ears = nullptr;
  if (auto* l = world.FindObjectOfType<EngineSoundListener>(); l && l->IsActiveAndEnabled()) ears = &l->gameObject();
  else if (AudioListener* a = AudioListener::Active()) ears = &a->gameObject();

  world.ForEachActiveComponent([&](Component& c) {
    if (!c.IsActiveAndEnabled()) return true;
    if (auto* synth = dynamic_cast<EngineSynth*>(&c)) {
      // Written as a negated comparison so that a NaN volume is dropped too. Leaving here also
      // skips the tyres and scraping below, which are captured only along with a running, audible
      // engine.
      if (!synth->Running() || !(synth->Volume() > 0)) return true;
      const EngineSynthDef& def = synth->Def();
      const GameObject* hears = synth->Listener() ? synth->Listener() : ears;
      const float pan = PanOf(synth->gameObject().Position(), hears, def.minDistance);
      out.engines.push_back({.id = IdOf(synth),
                             .rpm = std::isfinite(synth->Rpm()) ? std::clamp(synth->Rpm(), 0.0f, 30000.0f) : 0.0f,
                             .load = Finite01(synth->Load()),
                             .volume = Finite01(synth->Volume()),
                             .cylinders = std::clamp(def.cylinders, 1, 16),
                             .brightness = Finite01(def.brightness),
                             .roughness = Finite01(def.roughness),
                             .pan = pan});
      // The car's tyres, placed and scaled like its engine note.
      if (const VehicleRig* rig = RigAbove(synth->gameObject())) {
        const float slip = TyreSlip(*rig);
        const float contact = ScrapeContact(*rig);
        const float speed = std::isfinite(rig->ForwardSpeed()) ? std::min(std::fabs(rig->ForwardSpeed()), 100.0f) : 0.0f;
        // A scraping car makes no sound while it stands still. Slip needs no speed test here,
        // since TyreSlip is already 0 below 1.5 m/s.
        if (slip > 0 || (contact > 0 && speed > 0.3f)) {
          float gain = synth->MasterVolume();
          if (!synth->Listener() && ears) {
            float d = Vec3::Distance(rig->gameObject().Position(), ears->Position());
            // The synthesizer has no listener of its own here, so the fall-off is worked out from
            // the fallback ears: full up to minDistance, then inverse. With minDistance 5, a car
            // at 20 m plays at 0.25.
            gain *= d <= def.minDistance ? 1.0f : def.minDistance / d;
          } else {
            gain *= synth->Attenuation();
          }
          if (slip > 0) out.squeals.push_back({.id = IdOf(rig), .slip = slip, .volume = Finite01(gain), .pan = pan});
          if (contact > 0 && speed > 0.3f)
            out.scrapes.push_back({.id = IdOf(rig), .contact = contact, .speed = speed, .volume = Finite01(gain), .pan = pan});
        }
      }
    } else if (auto* turbo = dynamic_cast<TurboSound*>(&c)) {
      const GameObject* note = turbo->gameObject().Parent();
      // Only the direct parent is asked for the engine note. Without one the turbo plays with no
      // distance fall-off and pans with a 5 m near range.
      const EngineSynth* synth = note ? note->GetComponent<EngineSynth>() : nullptr;
      const float distance = synth ? synth->Attenuation() : 1.0f;
      const GameObject* hears = synth && synth->Listener() ? synth->Listener() : ears;
      const float pan = PanOf(turbo->gameObject().Position(), hears, synth ? synth->Def().minDistance : 5.0f);
      // A silent whistle is still captured, because the blow-off has its own volume and the mixer
      // has to see its count rise.
      out.turbos.push_back({.id = IdOf(turbo),
                            .pitch = std::isfinite(turbo->Pitch()) ? std::clamp(turbo->Pitch(), 0.1f, 4.0f) : 1.0f,
                            .volume = Finite01(turbo->Volume()),
                            .blowOffVolume = Finite01(turbo->MasterVolume() * distance),
                            .blowOffs = turbo->BlowOffs(),
                            .pan = pan});
    } else if (auto* source = dynamic_cast<AudioSource*>(&c)) {
      if (!source->Audible() || source->IsPaused() || source->Clip().empty()) return true;
      MusicVoice m;
      m.id = IdOf(source);
      ClipSong(source->Clip(), m.song, m.part);
      m.volume = Finite01(source->Volume());
      // Negative pitch is kept, down to -3. Only a non-finite value falls back to normal speed.
      m.pitch = std::isfinite(source->Pitch()) ? std::clamp(source->Pitch(), -3.0f, 3.0f) : 1.0f;
      m.time = std::isfinite(source->Time()) ? source->Time() : 0.0;
      m.soundSystem = source->OutputGroup() == kSoundSystemGroup;
      const GameObject& o = source->gameObject();
      // Cutoff and resonance keep the struct's defaults unless an enabled filter is found, so
      // readers go by the flag and not by the values.
      if (auto* lp = EnabledOn<AudioLowPassFilter>(o)) {
        m.lowPass = true;
        m.cutoff = lp->CutoffFrequency();
        m.resonance = lp->ResonanceQ();
      }
      if (auto* dist = EnabledOn<AudioDistortionFilter>(o)) {
        m.distortion = true;
        m.distortionLevel = dist->DistortionLevel();
      }
      out.music.push_back(m);
    }
    return true;
  });
}

}  // namespace slammed::frontend
