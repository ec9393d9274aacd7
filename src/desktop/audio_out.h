// The desktop's sound: the SDL audio device, fed from the mixer with the world's copied sound state.
#pragma once

#include <SDL.h>

#include <iosfwd>
#include <memory>

#include "frontend/audio_handoff.h"
#include "frontend/audio_mixer.h"

namespace slammed {
class World;
}

namespace slammed::desktop {

// The frame copies the world's sound state into a lock-free handoff; SDL's audio thread renders
// from the newest copy and never touches the world.
class AudioOut {
 public:
  // Opens the default output device. Without one (no sound card, no sound server) the game runs
  // silent and `log` gets one line saying so.
  explicit AudioOut(std::ostream& log);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  bool Playing() const { return device_ != 0; }
  // Copies what the world sounds like now for the audio thread; call once per frame.
  void Feed(World& world);

 private:
  static void Fill(void* self, Uint8* stream, int len);

  frontend::AudioHandoff handoff_;
  std::unique_ptr<frontend::AudioMixer> mixer_;  // the audio thread's alone once the device runs
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace slammed::desktop
