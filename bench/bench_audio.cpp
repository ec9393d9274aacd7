// Mixer cost per second of audio: a race's worth of engines, whistles, squeal and scraping, and the sound
// system's three filtered speakers with the car-speaker shaping.
#include <benchmark/benchmark.h>

#include <vector>

#include "frontend/audio_mixer.h"
#include "frontend/audio_snapshot.h"

namespace slammed::frontend {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Ids start from a separate base for each kind of sound, so none repeat below 100 cars. Car i
// idles higher and cycles through 4, 6 and 8 cylinders: car 5 gets 5000 rpm and 8 cylinders.
AudioSnapshot Race(int cars) {
  AudioSnapshot s;
  s.serial = 1;
  for (int i = 0; i < cars; ++i) {
    s.engines.push_back({.id = 100u + i, .rpm = 2500.0f + 500.0f * i, .load = 0.8f, .volume = 0.6f, .cylinders = 4 + 2 * (i % 3)});
    s.turbos.push_back({.id = 200u + i, .pitch = 1.6f, .volume = 0.4f, .blowOffVolume = 0.5f});
    s.squeals.push_back({.id = 300u + i, .slip = 0.5f, .volume = 0.5f});
    s.scrapes.push_back({.id = 600u + i, .contact = 0.5f, .speed = 20, .volume = 0.5f});
  }
  return s;
}

// The three filtered parts share song 7 but have their own ids; song 9 plays beside them as a
// plain full mix.
AudioSnapshot SoundSystem() {
  AudioSnapshot s;
  s.serial = 1;
  s.realisticSpeaker = true;
  for (MusicPart part : {MusicPart::Bass, MusicPart::Mids, MusicPart::Highs})
    s.music.push_back({.id = 400u + static_cast<unsigned>(part), .song = 7, .part = part, .volume = 1, .soundSystem = true,
                       .lowPass = true, .cutoff = 800, .distortion = true, .distortionLevel = 0.5f});
  s.music.push_back({.id = 500, .song = 9, .part = MusicPart::Full, .volume = 0.6f});
  return s;
}

// One iteration renders one second of stereo audio in device-sized blocks.
void RenderSecond(benchmark::State& state, const AudioSnapshot& snap) {
  // One mixer serves the whole run, so its construction stays untimed and its state carries over
  // between iterations.
  AudioMixer mixer(kRate);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    // 48000 is not a multiple of 512, so the loop renders 94 blocks, 48128 frames, slightly over a
    // second.
    for (int done = 0; done < kRate; done += kBlock) mixer.Render(snap, out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  // Each iteration counts as one audio second, so 5 ms of CPU time per iteration reads as about
  // 200.
  state.counters["audio_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixerRaceCars(benchmark::State& state) { RenderSecond(state, Race(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_MixerRaceCars)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_MixerSoundSystem(benchmark::State& state) { RenderSecond(state, SoundSystem()); }
BENCHMARK(BM_MixerSoundSystem)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace slammed::frontend
