// AudioSource: a clip player's state (clip, volume, pitch, loop, mute, play position); the mixer
// back end reads it. Playback advances with game time.
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace slammed {

void RegisterAudioTypes();

class AudioSource : public Component {
 public:
  // The clip's resource name; empty: nothing to play.
  const std::string& Clip() const { return clip_; }
  // Changing the clip stops playback.
  void SetClip(std::string clip);
  // Clip length in seconds; 0: unknown, the clip plays until stopped.
  float ClipLength() const { return clipLength_; }
  void SetClipLength(float seconds);

  // Kept within [0, 1]; a value that is not a number is ignored.
  float Volume() const { return volume_; }
  void SetVolume(float v);
  // Playback rate; kept within [-3, 3].
  float Pitch() const { return pitch_; }
  void SetPitch(float p);
  bool Loop() const { return loop_; }
  void SetLoop(bool v) { loop_ = v; }
  bool Mute() const { return mute_; }
  void SetMute(bool v) { mute_ = v; }
  // Plays when the source is enabled (also at creation).
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool v) { playOnAwake_ = v; }
  // Mixer group name the output goes to ("" = master).
  const std::string& OutputGroup() const { return outputGroup_; }
  void SetOutputGroup(std::string g) { outputGroup_ = std::move(g); }

  // Starts from the beginning (also when already playing). A source without a clip, or a
  // disabled one, does not start.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  // Seconds into the clip.
  double Time() const { return time_; }
  void SetTime(double seconds);
  // Playing, not muted and with volume above 0.
  bool Audible() const { return playing_ && !mute_ && volume_ > 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend void RegisterAudioTypes();
  std::string clip_;
  float clipLength_ = 0;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  std::string outputGroup_;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
};

}  // namespace slammed
