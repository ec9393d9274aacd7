// Audio filters on a source's object: low-pass (muffling) and distortion. The component's
// enabled flag switches each on and off.
#pragma once

#include "platform/engine/component.h"

namespace slammed {

void RegisterAudioTypes();

class AudioLowPassFilter : public Component {
 public:
  // Hz, kept within [10, 22000].
  float CutoffFrequency() const { return cutoffFrequency_; }
  void SetCutoffFrequency(float hz);
  // Kept within [1, 10].
  float ResonanceQ() const { return resonanceQ_; }
  void SetResonanceQ(float q);

 private:
  friend void RegisterAudioTypes();
  float cutoffFrequency_ = 5000;
  float resonanceQ_ = 1;
};

class AudioDistortionFilter : public Component {
 public:
  // Kept within [0, 1]; a value that is not a number is ignored.
  float DistortionLevel() const { return distortionLevel_; }
  void SetDistortionLevel(float level);

 private:
  friend void RegisterAudioTypes();
  float distortionLevel_ = 0.5f;
};

}  // namespace slammed
