// The game's mixer: synthesizes engine notes, turbo whistles, blow-offs, tyre squeal, scraping and the
// project's own music from AudioSnapshots, with the music's filters and the car speaker shaping.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "frontend/audio_snapshot.h"

namespace slammed::frontend {

// One sample of the project's music: song `song`, share `part`, `t` seconds in. Stateless, so any
// point of a song can be played at once; the output stays within about -1..1.
float SongSample(std::uint32_t song, MusicPart part, double t);

// A second-order filter section (low-pass or high-pass) in direct form I.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void LowPass(float hz, float q, float sampleRate);
  void HighPass(float hz, float q, float sampleRate);
  float Run(float x);
  void Reset() { x1 = x2 = y1 = y2 = 0; }
};

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 24;  // per kind; further voices of a kind are not played

  explicit AudioMixer(int sampleRate = 48000);
  int SampleRate() const { return rate_; }

  // Renders `frames` stereo frames (interleaved left, right) of `snapshot` into `out`. Voices keep
  // their phase and filters from one call to the next by id; a voice that left the snapshot stops.
  // Gains glide over each call, so calls of 5 to 50 ms give clean changes. No allocation, no lock:
  // safe on the audio thread.
  void Render(const AudioSnapshot& snapshot, float* out, int frames);

 private:
  struct Engine {
    std::uint64_t id = 0;
    bool used = false;
    double phase = 0;
    float gain = 0, rpm = 0, pulse = 1, roar = 0, pan = 0;
    std::uint32_t noise = 1;
  };
  struct Turbo {
    std::uint64_t id = 0;
    bool used = false;
    double phase = 0;
    float gain = 0, pitch = 1, pan = 0;
    int blowOffs = 0;
    float blowOff = 0, blowOffGain = 0;  // envelope of the blow-off sound
    Biquad band;
    std::uint32_t noise = 7;
  };
  struct Squeal {
    std::uint64_t id = 0;
    bool used = false;
    double phase = 0, wobble = 0;
    float gain = 0, pan = 0;
    std::uint32_t noise = 11;
  };
  struct Scrape {
    std::uint64_t id = 0;
    bool used = false;
    float gain = 0, pan = 0;
    float grain = 1, grainTarget = 1;  // the grind's roughness, wandering from moment to moment
    float crackle = 0;                 // envelope of the last grit crackle
    int grainLeft = 0;
    Biquad low, high;
    std::uint32_t noise = 13;
  };
  struct Music {
    std::uint64_t id = 0;
    bool used = false;
    double position = 0;
    std::uint64_t serial = 0;
    float gain = 0;
    Biquad lowPass;
  };

  template <class State>
  static State* Claim(std::array<State, kMaxVoices>& states, std::uint64_t id);

  void RenderEngine(Engine& s, const EngineVoice& v, int frames);
  void RenderTurbo(Turbo& s, const TurboVoice& v, int frames);
  void RenderSqueal(Squeal& s, const SquealVoice& v, int frames);
  void RenderScrape(Scrape& s, const ScrapeVoice& v, int frames);
  void RenderMusic(Music& s, const MusicVoice& v, std::uint64_t serial, int frames, float* bus);
  // Adds one panned sample of a car sound to the left and right buses.
  void Place(int i, float sample, float pan) {
    left_[i] += sample * std::min(1.0f, 1 - pan);
    right_[i] += sample * std::min(1.0f, 1 + pan);
  }

  int rate_;
  std::array<Engine, kMaxVoices> engines_{};
  std::array<Turbo, kMaxVoices> turbos_{};
  std::array<Squeal, kMaxVoices> squeals_{};
  std::array<Scrape, kMaxVoices> scrapes_{};
  std::array<Music, kMaxVoices> music_{};
  // Buses, sized once: car sounds left and right, music in the middle, the sound system apart.
  std::vector<float> left_, right_, mix_, system_;
  Biquad speakerLow_, speakerHigh_;
};

}  // namespace slammed::frontend
