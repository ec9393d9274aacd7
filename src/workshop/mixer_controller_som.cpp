// MixerControllerSOM: the three sound-system channels' filters and volume.
#include "workshop/mixer_controller_som.h"

#include <algorithm>

#include "platform/engine/singleton.h"

namespace slammed {

namespace {

// Sets one value on the first three entries of a list. Each handler passes NosCanais its own list
// and a lambda, which runs once per live reference. With five entries, 0 to 2 are set; with two,
// the loop stops after entry 1, so no index leaves the list.
template <class T, class F>
void NosCanais(const std::vector<Ref<T>>& lista, F&& fazer) {
  const std::size_t n = std::min<std::size_t>(lista.size(), MixerControllerSOM::kCanais);
  for (std::size_t i = 0; i < n; ++i)
    if (T* alvo = lista[i].get()) fazer(*alvo);
}

}  // namespace

MixerControllerSOM* MixerControllerSOM::Instance() { return SceneSingleton<MixerControllerSOM>::Instance(); }

void MixerControllerSOM::Abafado(bool value) {
  NosCanais(audioLowPassFilters, [&](AudioLowPassFilter& f) { f.SetEnabled(value); });
}

void MixerControllerSOM::Grave(float valor) {
  NosCanais(audioDistortionFilters, [&](AudioDistortionFilter& f) { f.SetDistortionLevel(valor); });
}

void MixerControllerSOM::Volume(float valor) {
  NosCanais(musicaAudioSources, [&](AudioSource& s) { s.SetVolume(valor); });
}

}  // namespace slammed
