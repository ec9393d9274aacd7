// The mixer's synthesis: engine firing pulses, whistle, blow-off, squeal, scraping, songs, filters,
// speaker.
#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace slammed::frontend {

namespace {

constexpr double kTau = 6.283185307179586;
constexpr int kChunk = 2048;
constexpr float kMasterGain = 0.5f;

std::uint32_t Mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// White noise -1..1 from a running state (xorshift).
float Noise(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<float>(s) * (2.0f / 4294967295.0f) - 1.0f;
}

// White noise -1..1 as a function of a sample index, for the stateless songs.
float NoiseAt(std::uint32_t seed, std::int64_t n) {
  return static_cast<float>(Mix32(seed ^ Mix32(static_cast<std::uint32_t>(n) ^ static_cast<std::uint32_t>(n >> 32)))) *
             (2.0f / 4294967295.0f) -
         1.0f;
}

float Flush(float v) { return std::fabs(v) < 1e-20f ? 0.0f : v; }

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// Soft limit that leaves quiet sound untouched.
float SoftLimit(float x) {
  const float a = std::fabs(x);
  if (a <= 0.8f) return x;
  const float over = a - 0.8f;
  return std::copysign(0.8f + 0.2f * std::tanh(over / 0.2f), x);
}

}  // namespace

// ---- filters ----

void Biquad::LowPass(float hz, float q, float sampleRate) {
  const float f = std::clamp(hz, 10.0f, sampleRate * 0.45f);
  const float w = static_cast<float>(kTau) * f / sampleRate;
  const float alpha = std::sin(w) / (2 * std::max(0.1f, q));
  const float c = std::cos(w);
  const float a0 = 1 + alpha;
  b0 = (1 - c) / 2 / a0;
  b1 = (1 - c) / a0;
  b2 = b0;
  a1 = -2 * c / a0;
  a2 = (1 - alpha) / a0;
}

void Biquad::HighPass(float hz, float q, float sampleRate) {
  const float f = std::clamp(hz, 10.0f, sampleRate * 0.45f);
  const float w = static_cast<float>(kTau) * f / sampleRate;
  const float alpha = std::sin(w) / (2 * std::max(0.1f, q));
  const float c = std::cos(w);
  const float a0 = 1 + alpha;
  b0 = (1 + c) / 2 / a0;
  b1 = -(1 + c) / a0;
  b2 = b0;
  a1 = -2 * c / a0;
  a2 = (1 - alpha) / a0;
}

float Biquad::Run(float x) {
  const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = Flush(y);
  return y1;
}

// ---- songs ----

float SongSample(std::uint32_t song, MusicPart part, double t) {
  if (!(t >= 0) || !std::isfinite(t)) t = 0;
  if (t >= 86400) t = std::fmod(t, 86400.0);  // a day of music, then it starts over
  const std::uint32_t h = Mix32(song);
  const double bpm = 86 + h % 28;
  const double beatLen = 60 / bpm;
  const int root = 38 + static_cast<int>((h >> 8) % 7);  // a low D to a low G#
  // i - VI - III - VII in a minor key: each chord's three tones, in semitones above the root.
  static constexpr int kChords[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};
  const double beats = t / beatLen;
  const auto beat = static_cast<std::int64_t>(beats);
  const double inBeat = (beats - static_cast<double>(beat)) * beatLen;  // seconds since the beat
  const std::int64_t bar = beat / 4;
  const int* chord = kChords[bar % 4];
  const double inBar = t - static_cast<double>(bar * 4) * beatLen;
  const double barLen = 4 * beatLen;
  const double half = beatLen / 2;
  const auto eighth = static_cast<std::int64_t>(t / half);
  const double inEighth = t - static_cast<double>(eighth) * half;
  const std::int64_t n = static_cast<std::int64_t>(t * 48000);
  const bool low = part == MusicPart::Full || part == MusicPart::Bass;
  const bool mid = part == MusicPart::Full || part == MusicPart::Mids;
  const bool high = part == MusicPart::Full || part == MusicPart::Highs;
  double s = 0;

  if (low) {
    // Kick on every beat: a falling sine.
    const double kPhase = 48 * inBeat + 95 * (1 - std::exp(-30 * inBeat)) / 30;
    s += 0.8 * std::sin(kTau * kPhase) * std::exp(-7 * inBeat);
    // Bass on the eighths: the chord's root, its fifth on every fourth eighth.
    const int bassNote = root + chord[0] + ((eighth % 4 == 3) ? 7 : 0);
    const double f = MidiHz(bassNote);
    const double env = std::min(1.0, inEighth / 0.004) * std::exp(-3.5 * inEighth);
    s += 0.45 * env * (std::sin(kTau * f * inEighth) + 0.35 * std::sin(2 * kTau * f * inEighth));
  }
  if (mid) {
    // Snare on the second and fourth beats.
    if (beat % 2 == 1) {
      const double e = std::exp(-20 * inBeat);
      s += e * (0.25 * NoiseAt(h ^ 0x51u, n) + 0.25 * std::sin(kTau * 185 * inBeat));
    }
    // A soft pad holding the bar's chord two octaves up.
    const double env = std::min(1.0, inBar / 0.06) * std::min(1.0, (barLen - inBar) / 0.08);
    for (int tone = 0; tone < 3; ++tone) {
      const double f = MidiHz(root + 24 + chord[tone]);
      for (int k = 1; k <= 3; ++k) s += 0.05 / k * env * std::sin(kTau * k * f * inBar);
    }
  }
  if (mid || high) {
    // A sixteenth-note arpeggio over the chord, its order drawn per bar.
    const double sixteenth = beatLen / 4;
    const auto step = static_cast<std::int64_t>(t / sixteenth);
    const double inStep = t - static_cast<double>(step) * sixteenth;
    const std::uint32_t pick = Mix32(h ^ static_cast<std::uint32_t>(bar % 8) * 2654435761u ^ static_cast<std::uint32_t>(step % 16));
    if (pick % 4 != 0) {
      const double f = MidiHz(root + 36 + chord[pick % 3] + ((pick >> 4) % 3 == 0 ? 12 : 0));
      const double env = std::min(1.0, inStep / 0.003) * std::exp(-9 * inStep);
      const double body = std::sin(kTau * f * inStep);
      const double edge = 0.3 * std::sin(3 * kTau * f * inStep) + 0.15 * std::sin(5 * kTau * f * inStep);
      s += 0.16 * env * ((mid ? body : 0) + (high ? edge : 0));
    }
  }
  if (high) {
    // Closed hats on the eighths, an open one on every fourth.
    const double decay = eighth % 4 == 2 ? 14 : 60;
    const float hiss = NoiseAt(h ^ 0xA7u, n) - NoiseAt(h ^ 0xA7u, n - 1);
    s += 0.18 * hiss * std::exp(-decay * inEighth);
  }
  return static_cast<float>(std::clamp(s, -1.0, 1.0));
}

// ---- the mixer ----

AudioMixer::AudioMixer(int sampleRate) : rate_(std::clamp(sampleRate, 8000, 192000)), left_(kChunk), right_(kChunk), mix_(kChunk), system_(kChunk) {
  speakerLow_.HighPass(180, 0.8f, static_cast<float>(rate_));
  speakerHigh_.LowPass(4500, 0.9f, static_cast<float>(rate_));
}

template <class State>
State* AudioMixer::Claim(std::array<State, kMaxVoices>& states, std::uint64_t id) {
  for (State& s : states)
    if (s.used && s.id == id) return &s;
  for (State& s : states)
    if (!s.used) {
      s = State{};
      s.id = id;
      s.used = true;
      return &s;
    }
  return nullptr;
}

void AudioMixer::RenderEngine(Engine& s, const EngineVoice& v, int frames) {
  const float sr = static_cast<float>(rate_);
  const float startRpm = s.rpm > 0 ? s.rpm : v.rpm;
  const float startGain = s.gain, startPan = s.used && s.rpm > 0 ? s.pan : v.pan;
  const float inv = 1.0f / static_cast<float>(frames);
  const float cylinders = static_cast<float>(v.cylinders);
  // Brighter with throttle; the ratio between neighbouring harmonics of a firing pulse.
  const float ratio = std::min(0.92f, 0.3f + 0.45f * v.brightness + 0.15f * v.load);
  for (int i = 0; i < frames; ++i) {
    const float k = static_cast<float>(i + 1) * inv;
    const float rpm = startRpm + (v.rpm - startRpm) * k;
    const float gain = startGain + (v.volume - startGain) * k;
    const double f = rpm / 60.0 * cylinders / 2;
    s.phase += f / sr;
    if (s.phase >= 1) {
      s.phase -= std::floor(s.phase);
      // Each firing its own strength: the uneven beat of a rough note.
      s.pulse = 1 - v.roughness * 0.6f * (Noise(s.noise) * 0.5f + 0.5f);
    }
    const float theta = static_cast<float>(kTau * s.phase);
    const int harmonics = std::clamp(static_cast<int>(0.45f * sr / std::max(1.0, f)), 1, 14);
    // sin(k theta) by the Chebyshev recurrence: one sine and one cosine per sample.
    const float c2 = 2 * std::cos(theta);
    float prev = 0, cur = std::sin(theta), a = 1, sum = 0, norm = 0;
    for (int h = 1; h <= harmonics; ++h) {
      sum += a * cur;
      norm += a;
      const float next = c2 * cur - prev;
      prev = cur;
      cur = next;
      a *= ratio;
    }
    // Intake and exhaust roar: noise that follows the throttle.
    s.roar += 0.15f * (Noise(s.noise) - s.roar);
    const float sample = s.pulse * sum / norm + s.roar * (0.1f + 0.3f * v.load) * v.roughness;
    Place(i, gain * 0.8f * sample, startPan + (v.pan - startPan) * k);
  }
  s.rpm = v.rpm;
  s.gain = v.volume;
  s.pan = v.pan;
}

void AudioMixer::RenderTurbo(Turbo& s, const TurboVoice& v, int frames) {
  const float sr = static_cast<float>(rate_);
  const float startGain = s.gain, startPitch = s.pitch > 0 ? s.pitch : v.pitch;
  const float startPan = s.gain > 0 ? s.pan : v.pan;
  const float inv = 1.0f / static_cast<float>(frames);
  // A lift with the turbo spooled vents it: a hiss that falls in pitch.
  if (v.blowOffs > s.blowOffs) {
    s.blowOff = 1;
    s.blowOffGain = v.blowOffVolume;
  }
  s.blowOffs = v.blowOffs;
  const float decay = std::exp(-1.0f / (0.22f * sr));
  for (int i = 0; i < frames; ++i) {
    const float k = static_cast<float>(i + 1) * inv;
    const float gain = startGain + (v.volume - startGain) * k;
    const float pitch = startPitch + (v.pitch - startPitch) * k;
    s.phase += 2600.0 * pitch / sr;
    s.phase -= std::floor(s.phase);
    const float theta = static_cast<float>(kTau * s.phase);
    float sample = gain * 0.35f * (std::sin(theta) + 0.12f * std::sin(2 * theta));
    if (s.blowOff > 1e-4f) {
      if (i % 32 == 0) s.band.LowPass(900 + 2600 * s.blowOff, 1.5f, sr);
      sample += s.blowOffGain * 0.5f * s.blowOff * s.band.Run(Noise(s.noise));
      s.blowOff *= decay;
    } else {
      s.blowOff = 0;
    }
    Place(i, sample, startPan + (v.pan - startPan) * k);
  }
  s.gain = v.volume;
  s.pitch = v.pitch;
  s.pan = v.pan;
}

void AudioMixer::RenderSqueal(Squeal& s, const SquealVoice& v, int frames) {
  const float sr = static_cast<float>(rate_);
  const float target = v.volume * v.slip;
  const float startGain = s.gain;
  const float inv = 1.0f / static_cast<float>(frames);
  const double f = 820 + 260 * v.slip;
  const float startPan = s.gain > 0 ? s.pan : v.pan;
  for (int i = 0; i < frames; ++i) {
    const float k = static_cast<float>(i + 1) * inv;
    const float gain = startGain + (target - startGain) * k;
    s.wobble += 7.0 / sr;
    s.wobble -= std::floor(s.wobble);
    s.phase += f * (1 + 0.03 * std::sin(kTau * s.wobble)) / sr;
    s.phase -= std::floor(s.phase);
    const float theta = static_cast<float>(kTau * s.phase);
    Place(i, gain * 0.3f * (std::sin(theta) + 0.3f * std::sin(2 * theta) + 0.15f * Noise(s.noise)),
          startPan + (v.pan - startPan) * k);
  }
  s.gain = target;
  s.pan = v.pan;
}

// Metal and plastic dragged over asphalt: noise between about 250 Hz and a cut-off that rises with
// the speed, roughened by a wandering grain and sparse crackles of grit, louder the more corners
// touch and the faster they slide (full from 8 m/s).
void AudioMixer::RenderScrape(Scrape& s, const ScrapeVoice& v, int frames) {
  const float sr = static_cast<float>(rate_);
  const float speed = std::clamp(v.speed, 0.0f, 60.0f);
  const float target = v.volume * std::sqrt(std::clamp(v.contact, 0.0f, 1.0f)) * std::min(1.0f, speed / 8);
  s.low.LowPass(std::min(1400 + 120 * speed, 0.4f * sr), 0.9f, sr);
  s.high.HighPass(250, 0.7071f, sr);
  const float startGain = s.gain;
  const float startPan = s.gain > 0 ? s.pan : v.pan;
  const float inv = 1.0f / static_cast<float>(frames);
  // Crackles come more often the faster the part slides; each dies away in a few milliseconds.
  const float crackleChance = std::min(0.02f, (20 + 8 * speed) / sr);
  const float crackleDecay = std::exp(-1.0f / (0.003f * sr));
  for (int i = 0; i < frames; ++i) {
    const float k = static_cast<float>(i + 1) * inv;
    const float gain = startGain + (target - startGain) * k;
    if (--s.grainLeft <= 0) {
      s.grainTarget = 0.55f + 0.45f * std::fabs(Noise(s.noise));
      s.grainLeft = static_cast<int>(0.012f * sr);
    }
    s.grain += (s.grainTarget - s.grain) * 0.002f;
    if (0.5f + 0.5f * Noise(s.noise) < crackleChance) s.crackle = 1;
    const float x = s.high.Run(s.low.Run(Noise(s.noise)));
    const float grit = s.crackle * Noise(s.noise);
    s.crackle *= crackleDecay;
    Place(i, Flush(gain * (0.55f * s.grain * x + 0.35f * grit)), startPan + (v.pan - startPan) * k);
  }
  s.gain = target;
  s.pan = v.pan;
}

void AudioMixer::RenderMusic(Music& s, const MusicVoice& v, std::uint64_t serial, int frames, float* bus) {
  const float sr = static_cast<float>(rate_);
  // Follow the source's clock: a seek, a restart or drift past a fifth of a second jumps.
  if (s.serial != serial) {
    if (std::fabs(s.position - v.time) > 0.2 || s.serial == 0) s.position = v.time;
    s.serial = serial;
  }
  if (v.lowPass) s.lowPass.LowPass(v.cutoff, 0.7071f * std::max(1.0f, v.resonance), sr);
  const float level = std::clamp(v.distortionLevel, 0.0f, 1.0f);
  const float drive = 1 + 20 * level;
  const float driveNorm = 1 / std::tanh(drive);
  const float startGain = s.gain;
  const float inv = 1.0f / static_cast<float>(frames);
  const double step = v.pitch / sr;
  for (int i = 0; i < frames; ++i) {
    const float gain = startGain + (v.volume - startGain) * static_cast<float>(i + 1) * inv;
    float x = SongSample(v.song, v.part, s.position);
    s.position = std::max(0.0, s.position + step);
    if (v.distortion && level > 0) x = (1 - level) * x + level * std::tanh(drive * x) * driveNorm;
    if (v.lowPass) x = s.lowPass.Run(x);
    bus[i] += gain * x;
  }
  s.gain = v.volume;
}

void AudioMixer::Render(const AudioSnapshot& snapshot, float* out, int frames) {
  if (!out || frames <= 0) return;
  // Voices are matched by id once per call; the ones not found again are let go.
  std::array<bool, kMaxVoices> engineSeen{}, turboSeen{}, squealSeen{}, scrapeSeen{}, musicSeen{};
  auto seen = [](auto& states, auto& flags, std::uint64_t id) -> decltype(&states[0]) {
    auto* s = Claim(states, id);
    if (s) flags[static_cast<std::size_t>(s - states.data())] = true;
    return s;
  };
  int done = 0;
  while (done < frames) {
    const int n = std::min(kChunk, frames - done);
    std::fill_n(left_.begin(), n, 0.0f);
    std::fill_n(right_.begin(), n, 0.0f);
    std::fill_n(mix_.begin(), n, 0.0f);
    std::fill_n(system_.begin(), n, 0.0f);
    for (const EngineVoice& v : snapshot.engines)
      if (Engine* s = seen(engines_, engineSeen, v.id)) RenderEngine(*s, v, n);
    for (const TurboVoice& v : snapshot.turbos)
      if (Turbo* s = seen(turbos_, turboSeen, v.id)) RenderTurbo(*s, v, n);
    for (const SquealVoice& v : snapshot.squeals)
      if (Squeal* s = seen(squeals_, squealSeen, v.id)) RenderSqueal(*s, v, n);
    for (const ScrapeVoice& v : snapshot.scrapes)
      if (Scrape* s = seen(scrapes_, scrapeSeen, v.id)) RenderScrape(*s, v, n);
    bool system = false;
    for (const MusicVoice& v : snapshot.music)
      if (Music* s = seen(music_, musicSeen, v.id)) {
        RenderMusic(*s, v, snapshot.serial, n, v.soundSystem ? system_.data() : mix_.data());
        system = system || v.soundSystem;
      }
    // The sound system through a small car speaker: no deep bass, no air, a little grit.
    if (system && snapshot.realisticSpeaker) {
      for (int i = 0; i < n; ++i) {
        const float x = speakerHigh_.Run(speakerLow_.Run(system_[i]));
        system_[i] = 1.4f * std::tanh(1.6f * x) / 1.6f;
      }
    }
    float* o = out + 2 * static_cast<std::ptrdiff_t>(done);
    for (int i = 0; i < n; ++i) {
      const float middle = mix_[i] + system_[i];
      o[2 * i] = SoftLimit(kMasterGain * (left_[i] + middle));
      o[2 * i + 1] = SoftLimit(kMasterGain * (right_[i] + middle));
    }
    done += n;
  }
  auto release = [](auto& states, const auto& flags) {
    for (std::size_t i = 0; i < states.size(); ++i)
      if (!flags[i]) states[i].used = false;
  };
  release(engines_, engineSeen);
  release(turbos_, turboSeen);
  release(squeals_, squealSeen);
  release(scrapes_, scrapeSeen);
  release(music_, musicSeen);
  if (!snapshot.realisticSpeaker) {
    speakerLow_.Reset();
    speakerHigh_.Reset();
  }
}

}  // namespace slammed::frontend
