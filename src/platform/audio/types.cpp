// Registers the audio components, their scene fields and handlers.
#include "platform/audio/types.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/filters.h"
#include "platform/engine/registry.h"

namespace slammed {

// Makes the audio components known to the global registry, tying string names to their members and
// methods. It has to run before content that uses these types is read, because a component's type
// is looked up there by name. The audio headers declare this function a friend, which is what
// allows it to take the address of private members such as clip_.
void RegisterAudioTypes() {
  static bool done = false;
  if (done) return;
  // Set before the registrations, so a repeated call returns without entering the types a second
  // time.
  done = true;
  Registry& reg = Registry::Global();
  reg.Type<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip_)
      .Field("clipLength", &AudioSource::clipLength_)
      .Field("volume", &AudioSource::volume_)
      .Field("pitch", &AudioSource::pitch_)
      .Field("loop", &AudioSource::loop_)
      .Field("mute", &AudioSource::mute_)
      .Field("playOnAwake", &AudioSource::playOnAwake_)
      .Field("outputGroup", &AudioSource::outputGroup_)
      .Handler("Play", &AudioSource::Play)
      .Handler("Stop", &AudioSource::Stop)
      .Handler("Pause", &AudioSource::Pause)
      .Handler("UnPause", &AudioSource::UnPause)
      .Handler("SetVolume", &AudioSource::SetVolume)
      .Handler("SetMute", &AudioSource::SetMute)
      .Handler("SetEnabled", &Component::SetEnabled);
  reg.Type<AudioLowPassFilter>("AudioLowPassFilter")
      .Field("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency_)
      .Field("resonanceQ", &AudioLowPassFilter::resonanceQ_)
      .Handler("SetEnabled", &Component::SetEnabled);
  reg.Type<AudioDistortionFilter>("AudioDistortionFilter")
      .Field("distortionLevel", &AudioDistortionFilter::distortionLevel_)
      .Handler("SetEnabled", &Component::SetEnabled);
  // The listener has no fields of its own to set; it can only be switched on and off.
  reg.Type<AudioListener>("AudioListener").Handler("SetEnabled", &Component::SetEnabled);
}

}  // namespace slammed
