// Registration of the audio components with the type registry.
#pragma once

namespace slammed {

// Registers AudioSource, AudioLowPassFilter, AudioDistortionFilter and AudioListener with their
// scene fields and handlers (sources: "Play", "Stop", "Pause", "UnPause", "SetVolume", "SetMute";
// every type: "SetEnabled"). Idempotent.
void RegisterAudioTypes();

}  // namespace slammed
