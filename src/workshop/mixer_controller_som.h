// MixerControllerSOM: the sound-system music's muffle switch, bass and volume, on three channels at once.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/filters.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace slammed {

// Each operation sets entries 0, 1 and 2 of its list, in that order; later entries are never
// touched, and missing entries (a short list, an unset reference) are skipped. Keeps no state and
// stores nothing.
class MixerControllerSOM : public Component {
 public:
  static constexpr int kCanais = 3;

  // The scene's component (cached; found again once destroyed), or nullptr.
  static MixerControllerSOM* Instance();

  // Low-pass filters on (muffled) or off.
  void Abafado(bool value);
  // Distortion level of the bass filters, 0..1.
  void Grave(float valor);
  // Volume of the music sources, 0..1; the sources keep playing at 0.
  void Volume(float valor);

  std::vector<Ref<AudioSource>> musicaAudioSources;
  std::vector<Ref<AudioLowPassFilter>> audioLowPassFilters;
  std::vector<Ref<AudioDistortionFilter>> audioDistortionFilters;
};

}  // namespace slammed
