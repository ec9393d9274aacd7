// Audio sources, filters and the listener: value rules and playback time.
#include <algorithm>
#include <cmath>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/filters.h"
#include "platform/engine/world.h"

namespace slammed {

namespace {
// Clamps into [lo, hi]; a value that is not a number leaves `current`.
float Clamped(float v, float lo, float hi, float current) { return std::isnan(v) ? current : std::clamp(v, lo, hi); }
}  // namespace

void AudioSource::SetClip(std::string clip) {
  // Setting the same name again must not interrupt a clip that is playing.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetClipLength(float seconds) { clipLength_ = Clamped(seconds, 0, INFINITY, clipLength_); }
void AudioSource::SetVolume(float v) { volume_ = Clamped(v, 0, 1, volume_); }
void AudioSource::SetPitch(float p) { pitch_ = Clamped(p, -3, 3, pitch_); }

void AudioSource::Play() {
  if (clip_.empty() || !IsActiveAndEnabled()) return;
  playing_ = true;
  paused_ = false;
  // Negative pitch plays backwards, so it starts at the end: length 4 and pitch -1 begin at 4 and
  // run towards 0. With no known length there is no end to start from.
  time_ = pitch_ < 0 && clipLength_ > 0 ? clipLength_ : 0;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void AudioSource::Pause() {
  if (!playing_) return;
  // time_ is left alone, which is what lets UnPause continue from the same place.
  playing_ = false;
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_ || !IsActiveAndEnabled()) return;
  paused_ = false;
  playing_ = true;
}

void AudioSource::SetTime(double seconds) {
  if (std::isnan(seconds)) return;
  // The upper limit applies only when the length is known; the lower limit of 0 applies
  // regardless.
  time_ = std::max(0.0, clipLength_ > 0 ? std::min<double>(seconds, clipLength_) : seconds);
}

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  if (!playing_) return;
  time_ += world().DeltaTime() * pitch_;
  // With an unknown length playback has no end to reach, so time is only kept from going below 0.
  if (clipLength_ <= 0) {
    if (time_ < 0) time_ = 0;
    return;
  }
  if (time_ >= 0 && time_ < clipLength_) return;
  if (!loop_) {
    Stop();
    return;
  }
  // fmod keeps the sign of the time. For length 4, 9 wraps to 1, while -1 stays -1 and the next
  // line lifts it to 3.
  time_ = std::fmod(time_, static_cast<double>(clipLength_));
  if (time_ < 0) time_ += clipLength_;
}

void AudioLowPassFilter::SetCutoffFrequency(float hz) { cutoffFrequency_ = Clamped(hz, 10, 22000, cutoffFrequency_); }
void AudioLowPassFilter::SetResonanceQ(float q) { resonanceQ_ = Clamped(q, 1, 10, resonanceQ_); }
void AudioDistortionFilter::SetDistortionLevel(float level) { distortionLevel_ = Clamped(level, 0, 1, distortionLevel_); }

AudioListener* AudioListener::Active() {
  World* w = World::Current();
  if (!w) return nullptr;
  AudioListener* found = nullptr;
  w->ForEachActiveComponent([&](Component& c) {
    if (auto* l = dynamic_cast<AudioListener*>(&c))
      if (l->Enabled()) found = l;
    // Returning false once a listener is found ends the walk, so the first match wins.
    return found == nullptr;
  });
  return found;
}

}  // namespace slammed
