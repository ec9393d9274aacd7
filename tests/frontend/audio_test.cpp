// Offline renders of the mixer (no device): engine pitch against engine speed, the turbo whistle,
// the sound system's filters, volume and speaker shaping, and the lock-free handoff.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "app/game.h"
#include "frontend/audio_handoff.h"
#include "frontend/audio_mixer.h"
#include "frontend/audio_snapshot.h"
#include "options/opceos_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"
#include "workshop/mixer_controller_som.h"

namespace slammed::frontend {
namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 60;
// 800 samples, an exact division, so rendered audio and world time advance together without drift.
constexpr int kFrameSamples = kRate / 60;

// Steps the world frame by frame, capturing and rendering each frame; returns the left channel.
// `edit` may change a snapshot before it is rendered.
template <class Edit>
std::vector<float> Render(World& world, AudioMixer& mixer, double seconds, const AudioCaptureSettings& settings, Edit edit) {
  // The snapshot and the block buffer are reused for every frame. The buffer holds interleaved
  // pairs, hence two floats per sample.
  AudioSnapshot snap;
  std::vector<float> out, stereo(2 * kFrameSamples);
  // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number does
  // not lose one: 0.3 s gives 18 frames, or 14400 samples.
  for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5); ++f) {
    world.Step(kFrame);
    CaptureAudio(world, settings, snap);
    // Runs between capture and render, so dropping voices here changes what the mixer hears and
    // leaves the world as it was.
    edit(snap);
    mixer.Render(snap, stereo.data(), kFrameSamples);
    for (int i = 0; i < kFrameSamples; ++i) out.push_back(stereo[2 * i]);
  }
  return out;
}
std::vector<float> Render(World& world, AudioMixer& mixer, double seconds, const AudioCaptureSettings& settings = {}) {
  return Render(world, mixer, seconds, settings, [](AudioSnapshot&) {});
}

// The mean square rather than the sum, so recordings of different lengths can be compared. An
// empty recording gives 0 instead of a division by zero.
double Energy(const std::vector<float>& x) {
  double e = 0;
  for (float v : x) e += double(v) * v;
  return e / std::max<std::size_t>(1, x.size());
}

// Energy of what lies above (highPass) or below `hz`, through two fourth-order sections.
double BandEnergy(const std::vector<float>& x, float hz, bool highPass) {
  // New filters on each call, so nothing carries over between recordings. The Q values 0.54 and
  // 1.31 are those of a fourth-order Butterworth filter split into two sections.
  Biquad a, b;
  if (highPass) a.HighPass(hz, 0.54f, kRate), b.HighPass(hz, 1.31f, kRate);
  else a.LowPass(hz, 0.54f, kRate), b.LowPass(hz, 1.31f, kRate);
  std::vector<float> y;
  y.reserve(x.size());
  for (float v : x) y.push_back(b.Run(a.Run(v)));
  return Energy(y);
}

// The fundamental by normalised autocorrelation: the shortest lag whose peak comes within 10 % of
// the best one (so a period's multiples never win), refined between samples.
double Fundamental(const std::vector<float>& x, double minHz = 20, double maxHz = 3000) {
  // With the default limits the lags run from 48000 / 3000 = 16 to 48000 / 20 = 2400 samples.
  const int minLag = static_cast<int>(kRate / maxHz), maxLag = static_cast<int>(kRate / minHz);
  // Keeps x[i + lag] in range even at lag maxLag + 1, where the last index read is size - 1. The
  // recording must be longer than maxLag + 1 samples; 14400 samples leave 11999 to compare.
  const int n = static_cast<int>(x.size()) - maxLag - 1;
  // Two more than maxLag, because the peak test reads r[lag + 1] at lag maxLag.
  std::vector<double> r(maxLag + 2, 0);
  for (int lag = minLag; lag <= maxLag + 1; ++lag) {
    double s = 0, e0 = 0, e1 = 0;
    for (int i = 0; i < n; ++i) {
      s += double(x[i]) * x[i + lag];
      e0 += double(x[i]) * x[i];
      e1 += double(x[i + lag]) * x[i + lag];
    }
    // Dividing by the energy of both windows keeps a change in loudness from favouring one lag.
    // The floor avoids a division by zero on silence.
    r[lag] = s / std::sqrt(std::max(1e-30, e0 * e1));
  }
  double best = *std::max_element(r.begin() + minLag, r.end());
  // Starts one past minLag so that r[lag - 1] has been computed.
  for (int lag = minLag + 1; lag <= maxLag; ++lag) {
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // Fits a parabola through the peak and its neighbours. Values 0.8, 1.0, 0.9 give d = -0.3
      // and a shift of about 0.17 towards the higher side; a flat top has d = 0 and is not
      // shifted.
      double d = r[lag - 1] - 2 * r[lag] + r[lag + 1];
      double shift = d != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / d : 0;
      return kRate / (lag + shift);
    }
  }
  // No lag in the range was a local peak. The 0 makes the caller's ratio check fail.
  return 0;
}

// The last `seconds` of a recording, used to leave out the time a sound needs to settle. A
// recording shorter than that comes back whole.
std::vector<float> Tail(const std::vector<float>& x, double seconds) {
  auto n = static_cast<std::size_t>(seconds * kRate);
  return {x.end() - static_cast<std::ptrdiff_t>(std::min(n, x.size())), x.end()};
}

class EngineNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVehicleTypes();
    // Replaces any earlier world. Tests that loop over cases call SetUp() again for a fresh one,
    // and a Car made before that call must not be used afterwards.
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    world_->CreateScene("Garagem");
  }

  // A standing car with one note fed by its rig or by a hold-to-rev pedal, and its whistle.
  struct Car {
    VehicleRig* rig;
    RevPedal* pedal;
    EngineSynth* synth;
    GameObject* turbo;
  };
  // Nests the note under the car and the whistle under the note. The pedal is created in both
  // cases, but the note is tied to it only when pedalDriven is set; otherwise it gets the rig
  // source. The returned pointers do not own anything.
  Car MakeCar(EngineSynthDef def, bool pedalDriven) {
    Scene& scene = *world_->ActiveScene();
    Car c{};
    GameObject& car = world_->CreateObject("Carro");
    c.rig = &car.AddComponent<VehicleRig>();
    c.pedal = &world_->CreateObject("Pedal").AddComponent<RevPedal>(RevPedalDef{.followPointer = false});
    GameObject& note = scene.CreateObject("Ronco", &scene.CreateObject("Roncos", &car));
    c.synth = &note.AddComponent<EngineSynth>(def);
    if (pedalDriven) note.AddComponent<PedalEngineSource>().SetPedal(c.pedal);
    else note.AddComponent<RigEngineSource>();
    c.turbo = &scene.CreateObject("Turbo", &note);
    c.turbo->AddComponent<TurboSound>();
    return c;
  }

  std::unique_ptr<World> world_;
  AudioMixer mixer_{kRate};
};

TEST_F(EngineNoteTest, PitchFollowsEngineSpeedAtIdleAndAtTheLimiterForEveryTimbre) {
  struct Case {
    int cylinders;
    float brightness, roughness;
    bool limiter;
  };
  for (Case k : {Case{4, 0.35f, 0.5f, false}, Case{4, 0.75f, 0.25f, true}, Case{6, 0.5f, 0.15f, false},
                 Case{6, 0.25f, 0.4f, true}, Case{8, 0.4f, 0.45f, false}, Case{8, 0.5f, 0.3f, true},
                 Case{16, 0.8f, 0.05f, true}, Case{5, 0.55f, 0.3f, false}}) {
    SCOPED_TRACE(::testing::Message() << k.cylinders << " cylinders, limiter " << k.limiter);
    SetUp();
    // A local mixer instead of mixer_, so each case starts with one that has rendered nothing.
    AudioMixer mixer(kRate);
    // The limiter flag also picks the source: limiter cases rev through the pedal, idle cases take
    // their speed from the rig.
    Car car = MakeCar({.referenceRpm = 2800, .cylinders = k.cylinders, .brightness = k.brightness, .roughness = k.roughness},
                      k.limiter);
    car.turbo->SetActive(false);  // the note alone: a whistle would blur the period
    car.pedal->Hold(k.limiter);
    std::vector<float> sound = Render(*world_, mixer, 2.5);
    float rpm = k.limiter ? car.pedal->Rpm() : car.rig->EngineRpm();
    // The speed must have arrived exactly at its limit or idle value, or the pitch would be
    // compared with a moving target.
    ASSERT_EQ(rpm, k.limiter ? car.pedal->Def().maxRpm : car.rig->IdleRpm());
    // In a four-stroke engine each cylinder fires once every two turns. Four cylinders at 6000 rpm
    // make 100 turns and so 200 firings a second.
    double expected = rpm / 60.0 * k.cylinders / 2;
    double measured = Fundamental(Tail(sound, 0.3));
    // Compared as a ratio, so the 3 % tolerance means the same at a low idle and at a high limiter
    // pitch.
    EXPECT_NEAR(measured / expected, 1.0, 0.03) << "measured " << measured << " Hz, expected " << expected << " Hz";
  }
}

TEST_F(EngineNoteTest, TurboWhistlesOnlyWhenInstalledAndVentsWhenTheThrottleCloses) {
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "turbo installed" : "no turbo");
    SetUp();
    AudioMixer mixer(kRate);
    Car car = MakeCar({.cylinders = 4}, true);
    car.turbo->SetActive(installed);
    car.pedal->Hold(true);
    // Three seconds on the pedal, of which only the last is measured, once the turbo has had time
    // to spool.
    std::vector<float> revving = Tail(Render(*world_, mixer, 3), 1.0);
    car.pedal->Hold(false);
    // Kept whole, without Tail, because the vent comes right after the pedal is let go. The same
    // mixer carries on from the revving part.
    std::vector<float> lift = Render(*world_, mixer, 0.3);
    // The whistle sits near 4.7 kHz when spooled; the engine's own harmonics barely reach there.
    double whistle = BandEnergy(revving, 3500, true) / Energy(revving);
    // A share of the total energy rather than an amount, so the overall loudness cancels out.
    double vent = BandEnergy(lift, 1500, true) / Energy(lift);
    if (installed) {
      EXPECT_GT(whistle, 0.05);
      EXPECT_GT(vent, 0.05);
    } else {
      EXPECT_LT(whistle, 0.005);
      EXPECT_LT(vent, 0.01);
    }
  }
}

TEST_F(EngineNoteTest, EngineVolumeZeroIsSilentAndDistanceQuietsTheNote) {
  Car car = MakeCar({.cylinders = 6}, false);
  GameObject& ears = world_->CreateObject("Camera");
  car.synth->SetListener(&ears);
  double near = Energy(Tail(Render(*world_, mixer_, 1), 0.5));
  ears.SetPosition({0, 0, 40});
  double far = Energy(Tail(Render(*world_, mixer_, 1), 0.5));
  EXPECT_GT(near, 1e-4);
  // Expects gain to fall as 5 / distance, with the first position counting as 5. At 40 the
  // amplitude is 1/8 and the energy 1/64, about 0.0156, give or take 30 %.
  EXPECT_NEAR(far / near, (5.0 / 40) * (5.0 / 40), 0.3 * (5.0 / 40) * (5.0 / 40));
  car.synth->SetMasterVolume(0);
  // The whistle has its own master volume, so muting the note alone would not silence the car.
  car.turbo->GetComponent<TurboSound>()->SetMasterVolume(0);
  std::vector<float> quiet = Tail(Render(*world_, mixer_, 0.5), 0.25);
  // Both extremes are checked because samples swing either way; together they prove every sample
  // is exactly zero.
  EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 0.0f);
  EXPECT_EQ(*std::min_element(quiet.begin(), quiet.end()), 0.0f);
}

TEST_F(EngineNoteTest, ACarToTheListenersRightSoundsOnTheRight) {
  Car car = MakeCar({.cylinders = 6}, false);
  GameObject& ears = world_->CreateObject("Camera");
  car.synth->SetListener(&ears);
  for (float side : {-1.0f, 1.0f}) {
    SCOPED_TRACE(side);
    // The listener moves, not the car: for side 1 it stands at x = -20, which puts the car on its
    // right.
    ears.SetPosition({-20 * side, 0, 0});
    world_->Run(0.5);
    AudioSnapshot snap;
    CaptureAudio(*world_, {}, snap);
    ASSERT_EQ(snap.engines.size(), 1u);
    EXPECT_NEAR(snap.engines[0].pan, side, 0.01f);
    std::vector<float> stereo(2 * 4800);
    // Each 0.1 s block overwrites the one before, so only the third is measured, after the levels
    // have had time to settle.
    for (int block = 0; block < 3; ++block) mixer_.Render(snap, stereo.data(), 4800);
    double left = 0, right = 0;
    for (int i = 0; i < 4800; ++i) left += stereo[2 * i] * stereo[2 * i], right += stereo[2 * i + 1] * stereo[2 * i + 1];
    // A hundredfold in energy is tenfold in amplitude, or 20 dB between the channels.
    EXPECT_GT(side > 0 ? right : left, 100 * (side > 0 ? left : right));
  }
}

TEST_F(EngineNoteTest, TyresSquealWhenCorneringHardAndNotWhenCruising) {
  Car car = MakeCar({}, false);
  car.rig->SetThrottle(1);
  // Brings the car up to speed in a straight line first, so the empty squeal list below comes from
  // a moving car and not a parked one.
  world_->Run(4);
  car.rig->SetThrottle(0.3f);
  AudioSnapshot snap;
  CaptureAudio(*world_, {}, snap);
  EXPECT_TRUE(snap.squeals.empty());
  car.rig->SetSteer(1);
  world_->Run(0.5);
  CaptureAudio(*world_, {}, snap);
  ASSERT_EQ(snap.squeals.size(), 1u);
  EXPECT_GT(snap.squeals[0].slip, 0.3f);
  // Steering is still held over here, so the car goes on cornering while this is recorded.
  std::vector<float> sliding = Tail(Render(*world_, mixer_, 0.5), 0.25);
  car.rig->SetSteer(0);
  car.rig->SetThrottle(0);
  world_->Run(1);
  // The squeal sits around 900 Hz; a gentle idle-ish note has little there.
  std::vector<float> straight = Tail(Render(*world_, mixer_, 0.5), 0.25);
  // Absolute energy this time, not a share. The 700 Hz cut lies below the squeal and removes most
  // of the low engine note.
  EXPECT_GT(BandEnergy(sliding, 700, true), 3 * BandEnergy(straight, 700, true));
}

TEST_F(EngineNoteTest, ALoweredCarGrindsWhileItMovesAndAStockOneDoesNot) {
  // The car sounds apart from the grind are left out, so what remains is the scrape alone.
  auto ride = [&](float height, bool moving) {
    SetUp();
    AudioMixer mixer(kRate);
    Car car = MakeCar({}, false);
    for (int w = 0; w < kWheelCount; ++w) car.rig->SetSuspensionDistance(w, height);
    car.rig->SetThrottle(moving ? 1.0f : 0.0f);
    world_->Run(3);
    AudioSnapshot snap;
    CaptureAudio(*world_, {}, snap);
    std::vector<float> sound = Tail(Render(*world_, mixer, 0.5, {}, [](AudioSnapshot& s) {
      s.engines.clear();
      s.turbos.clear();
      s.squeals.clear();
    }), 0.25);
    // The pair holds its own copy of the scrapes, so they outlive the local snapshot.
    return std::pair{snap.scrapes, Energy(sound)};
  };
  auto [lowMoving, lowEnergy] = ride(0.05f, true);
  auto [stockMoving, stockEnergy] = ride(0.4f, true);
  // Low but standing still: this shows that the grind needs movement as well as a low body.
  auto [lowStanding, standingEnergy] = ride(0.05f, false);
  ASSERT_EQ(lowMoving.size(), 1u);
  EXPECT_EQ(lowMoving[0].contact, 1.0f);
  EXPECT_GT(lowMoving[0].speed, 5.0f);
  EXPECT_TRUE(stockMoving.empty());
  EXPECT_TRUE(lowStanding.empty());
  EXPECT_GT(lowEnergy, 1e-3);
  // Exact zero can be asked for because the edit removed the other car voices and no scrape was
  // captured.
  EXPECT_EQ(stockEnergy, 0);
  EXPECT_EQ(standingEnergy, 0);
}

// The workshop's sound system in the shipped menu scene.
class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions options;
    options.store = std::make_unique<MemoryPrefStore>();
    game_ = std::make_unique<Game>(std::move(options));
    world().Run(0.2);
    som_ = MixerControllerSOM::Instance();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them.
    ASSERT_NE(som_, nullptr);
    options_ = world().FindObjectOfType<OpceosController>();
    ASSERT_NE(options_, nullptr);
    // Menu music would mix into the recordings, so it is off unless a test turns it on.
    options_->SetMusicMenu(false);
  }
  World& world() { return game_->GetWorld(); }
  void PlaySystem() {
    for (auto& s : som_->musicaAudioSources) s->Play();
  }
  // The music alone (the display car's engine left out).
  std::vector<float> Music(double seconds, bool speaker = false) {
    // The speaker flag goes in through the capture settings, while the edit drops all four kinds
    // of car voice from each snapshot.
    return Render(world(), mixer_, seconds, {.realisticSpeaker = speaker}, [](AudioSnapshot& s) {
      s.engines.clear();
      s.turbos.clear();
      s.squeals.clear();
      s.scrapes.clear();
    });
  }

  std::unique_ptr<Game> game_;
  MixerControllerSOM* som_ = nullptr;
  OpceosController* options_ = nullptr;
  AudioMixer mixer_{kRate};
};

TEST_F(SoundSystemTest, MuffleLowersTheEnergyAboveTwoKilohertzAndBassAddsDistortion) {
  PlaySystem();
  som_->Abafado(false);
  som_->Grave(0);
  // The reference for both halves of the test: the muffled and the driven recording are each
  // compared with it.
  std::vector<float> open = Music(2);
  som_->Abafado(true);
  std::vector<float> muffled = Music(2);
  ASSERT_GT(Energy(open), 1e-4);
  EXPECT_LT(BandEnergy(muffled, 2000, true), 0.1 * BandEnergy(open, 2000, true));
  EXPECT_GT(Energy(muffled), 0.1 * Energy(open));  // muffled, not gone

  // The muffle has to come off before the bass goes up, or it would take away the very overtones
  // being looked for.
  som_->Abafado(false);
  som_->Grave(1);
  std::vector<float> driven = Music(2);
  // Clipping the bass makes overtones the clean music does not have.
  EXPECT_GT(BandEnergy(driven, 2000, true), 1.5 * BandEnergy(open, 2000, true));
}

TEST_F(SoundSystemTest, VolumeZeroIsSilentWhileTheSourcesKeepPlaying) {
  PlaySystem();
  som_->Volume(0);
  std::vector<float> quiet = Music(1);
  // The whole recording is checked, without Tail, so not even a short fade at the start is
  // allowed.
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float v) { return v == 0; }));
  for (auto& s : som_->musicaAudioSources) EXPECT_TRUE(s->IsPlaying());
  // Play is not called again: sound returning with the volume alone shows that the sources kept
  // running.
  som_->Volume(1);
  EXPECT_GT(Energy(Music(1)), 1e-4);
}

TEST_F(SoundSystemTest, MenuMusicFollowsItsOption) {
  // SetUp switched the option off and nothing has started the sound system, so exact silence is
  // expected.
  std::vector<float> off = Music(0.5);
  EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](float v) { return v == 0; }));
  options_->SetMusicMenu(true);
  EXPECT_GT(Energy(Music(1)), 1e-4);
  // The menu music is no car speaker: the speaker option leaves it alone.
  options_->SetMusicMenu(false);
  // Switching off and on before each recording gives both the same start, which makes their
  // energies comparable.
  options_->SetMusicMenu(true);
  std::vector<float> plain = Music(1), shaped;
  options_->SetMusicMenu(false);
  options_->SetMusicMenu(true);
  // A new mixer, so that no state left from the plain recording colours the shaped one.
  mixer_ = AudioMixer(kRate);
  shaped = Music(1, true);
  EXPECT_NEAR(Energy(shaped), Energy(plain), 0.05 * Energy(plain));
}

TEST_F(SoundSystemTest, RealisticSpeakerBandLimitsTheSoundSystem) {
  PlaySystem();
  som_->Abafado(false);
  std::vector<float> full = Music(2, false);
  // Playing again and replacing the mixer lets the second recording begin as the first did; the
  // sample-by-sample comparison below depends on that.
  for (auto& s : som_->musicaAudioSources) s->Play();
  mixer_ = AudioMixer(kRate);
  std::vector<float> small = Music(2, true);
  // A small speaker must lose both ends: at least 70 % of the energy below 100 Hz, and the same
  // above 9 kHz.
  EXPECT_LT(BandEnergy(small, 100, false), 0.3 * BandEnergy(full, 100, false));
  EXPECT_LT(BandEnergy(small, 9000, true), 0.3 * BandEnergy(full, 9000, true));
  double diff = 0;
  // Sums the squared difference per sample. The band checks could pass on quiet extremes alone,
  // while this asks for a change that matters against the whole signal.
  for (std::size_t i = 0; i < std::min(full.size(), small.size()); ++i) diff += double(full[i] - small[i]) * (full[i] - small[i]);
  EXPECT_GT(diff / full.size(), 0.1 * Energy(full));
}

TEST(SongTest, SongsAreTheirOwnAndTheSpeakersShareOne) {
  // ClipSong fills in the song and the part through its reference arguments. `part` is reused, so
  // each check on it must come before the next call.
  std::uint32_t menu, caixa, corneta;
  MusicPart part;
  ClipSong("Musica/Menu", menu, part);
  EXPECT_EQ(part, MusicPart::Full);
  ClipSong("Som/Caixa", caixa, part);
  EXPECT_EQ(part, MusicPart::Bass);
  ClipSong("Som/Corneta", corneta, part);
  EXPECT_EQ(part, MusicPart::Mids);
  // The two speakers play different parts of one song, so their song values match while their
  // parts differ.
  EXPECT_EQ(caixa, corneta);
  EXPECT_NE(menu, caixa);
  // The three shares add up to the whole song.
  for (double t : {0.0, 0.37, 5.2, 61.9}) {
    float whole = SongSample(caixa, MusicPart::Full, t);
    float parts = SongSample(caixa, MusicPart::Bass, t) + SongSample(caixa, MusicPart::Mids, t) + SongSample(caixa, MusicPart::Highs, t);
    // The sum of the parts is clamped to the range -1 to 1 before comparing, so a sum of 1.2 is
    // expected to appear as 1 in the whole song.
    EXPECT_NEAR(whole, std::clamp(parts, -1.0f, 1.0f), 1e-4) << t;
  }
  // Negative, NaN and enormous times must still give a finite sample, since one NaN would spread
  // through the mix.
  for (double t : {-1.0, std::nan(""), 1e12, 1e300}) EXPECT_TRUE(std::isfinite(SongSample(menu, MusicPart::Full, t)));
}

TEST(AudioHandoffTest, TheReaderAlwaysSeesAWholeSnapshotAndNeverGoesBack) {
  AudioHandoff handoff;
  constexpr std::uint64_t kCount = 20000;
  // Written by the reader thread and read here only after the join.
  std::atomic<bool> bad{false};
  std::thread reader([&] {
    std::uint64_t last = 0;
    // The reader may miss snapshots in between, but it runs until the last serial arrives, so the
    // final publish has to reach it.
    while (last < kCount) {
      const AudioSnapshot& s = handoff.Latest();
      // Seeing the same serial again is fine, since the reader can poll faster than the writer
      // publishes; only a lower one is an error.
      if (s.serial < last) bad = true;
      for (const EngineVoice& e : s.engines)
        if (e.id != s.serial) bad = true;
      // Ids and count both follow from the serial, so a mix of two snapshots gives itself away.
      // Serial 9 must come with two engines, each with id 9.
      if (s.engines.size() != s.serial % 7) bad = true;
      last = s.serial;
    }
  });
  for (std::uint64_t n = 1; n <= kCount; ++n) {
    // Back() is asked for again each round, because after Publish the earlier buffer may be the
    // one being read.
    AudioSnapshot& s = handoff.Back();
    s.serial = n;
    // assign replaces whatever the buffer held before, so no engines from an older round remain.
    s.engines.assign(n % 7, EngineVoice{.id = n});
    handoff.Publish();
  }
  reader.join();
  EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace slammed::frontend
