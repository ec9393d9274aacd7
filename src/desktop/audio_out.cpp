// The SDL audio device and its callback over the mixer.
#include "desktop/audio_out.h"

#include <ostream>
#include <string>

#include "frontend/audio_snapshot.h"
#include "persistence/saved_bool.h"
#include "persistence/stored_keys.h"
#include "platform/engine/world.h"

namespace slammed::desktop {

// Opens a stereo float output and builds the mixer at the rate the device granted. Each frame Feed
// captures the world into the handoff's back slot and publishes it, while Fill, on SDL's thread,
// renders the latest snapshot. A device_ of 0 means silence, and Feed and the destructor then
// return at once. The mixer has to exist before the device is unpaused, because Fill dereferences
// it unchecked.
AudioOut::AudioOut(std::ostream& log) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log << "no audio device (" << SDL_GetError() << "): running silent\n" << std::flush;
    return;
  }
  // No output listed: opening the default one would only fail (and the sound library would print
  // its own complaints), so say it once here.
  if (SDL_GetNumAudioDevices(0) == 0) {
    log << "no audio device: running silent\n" << std::flush;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_AudioSpec want{}, got{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = &AudioOut::Fill;
  want.userdata = this;
  // Only the rate may differ from the request; SDL converts format and channels, so Fill can count
  // on two floats a frame.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    log << "no audio device (" << SDL_GetError() << "): running silent\n" << std::flush;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixer_ = std::make_unique<frontend::AudioMixer>(got.freq);
  SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
  if (device_ == 0) return;
  // Closing stops the callback before the mixer and handoff it reads are destroyed.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::Feed(World& world) {
  if (device_ == 0) return;
  const frontend::AudioCaptureSettings settings{
      .realisticSpeaker = SavedBool::Read(world.Prefs(), stored_keys::kRealisticSpeaker, false)};
  frontend::CaptureAudio(world, settings, handoff_.Back());
  handoff_.Publish();
}

void AudioOut::Fill(void* self, Uint8* stream, int len) {
  auto& out = *static_cast<AudioOut*>(self);
  // A frame is 8 bytes, so 4096 bytes make 512 frames.
  const int frames = len / static_cast<int>(2 * sizeof(float));
  out.mixer_->Render(out.handoff_.Latest(), reinterpret_cast<float*>(stream), frames);
  const int used = frames * static_cast<int>(2 * sizeof(float));
  if (len > used) SDL_memset(stream + used, 0, static_cast<std::size_t>(len - used));
}

}  // namespace slammed::desktop
