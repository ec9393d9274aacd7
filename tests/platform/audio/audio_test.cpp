// Audio sources advancing with game time, filter and volume values, the active listener.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/filters.h"
#include "platform/audio/types.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// Runs audio sources, filters and the listener inside a World and checks their state; no sound is
// needed. The fixture registers the audio types, opens a scene and offers a helper that makes a
// source with a clip, a length and a loop setting. Tests change values directly or by name through
// the registry, then advance the world, because playback position moves with its game time.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry can set fields and call handlers by name only for registered types, which the
    // scene field test relies on.
    RegisterAudioTypes();
    scene = &world.CreateScene("Oficina");
  }
  AudioSource& Music(float length, bool loop) {
    auto& s = scene->CreateObject("Som").AddComponent<AudioSource>();
    s.SetClip("funk");
    s.SetClipLength(length);
    s.SetLoop(loop);
    return s;
  }
  World world{std::make_unique<MemoryPrefStore>()};
  Scene* scene = nullptr;
};

TEST_F(AudioTest, PlaybackAdvancesWithGameTimeStopsAtTheEndOrLoops) {
  auto& once = Music(1.0f, false);
  auto& looped = Music(1.0f, true);
  once.Play();
  looped.Play();
  world.Run(0.5, 10);
  EXPECT_NEAR(once.Time(), 0.5, 1e-9);
  world.SetTimeScale(0.5);
  world.Run(0.4, 10);  // 0.2 s of game time
  EXPECT_NEAR(once.Time(), 0.7, 1e-9);
  world.SetTimeScale(1);
  world.Run(0.5, 10);
  EXPECT_FALSE(once.IsPlaying());
  // The position was 0.7 and 0.5 more passes the 1.0 s end, so the source stops and rewinds to 0.
  // The looping one wraps instead: 1.2 becomes 0.2.
  EXPECT_EQ(once.Time(), 0.0);
  EXPECT_TRUE(looped.IsPlaying());
  EXPECT_NEAR(looped.Time(), 0.2, 1e-6);

  // Volume 0 silences without stopping; disabling stops; no clip, no start.
  looped.SetVolume(0);
  world.Step(0.1);
  EXPECT_TRUE(looped.IsPlaying());
  EXPECT_FALSE(looped.Audible());
  looped.SetVolume(1);
  EXPECT_TRUE(looped.Audible());
  looped.SetEnabled(false);
  EXPECT_FALSE(looped.IsPlaying());
  looped.Play();
  EXPECT_FALSE(looped.IsPlaying()) << "a disabled source does not start";
  auto& empty = scene->CreateObject("Vazio").AddComponent<AudioSource>();
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());
}

TEST_F(AudioTest, ValuesStayOnThePlatformScale) {
  auto& s = Music(0, false);
  auto& dist = s.gameObject().AddComponent<AudioDistortionFilter>();
  auto& low = s.gameObject().AddComponent<AudioLowPassFilter>();
  // Values outside 0 to 1 go to the nearer end, and NAN becomes 1 for both volume and distortion.
  struct Case {
    float in, volume, level;
  } cases[] = {{0.3f, 0.3f, 0.3f}, {-1, 0, 0}, {1.5f, 1, 1}, {NAN, 1, 1}};
  for (auto& c : cases) {
    s.SetVolume(c.in);
    dist.SetDistortionLevel(c.in);
    EXPECT_FLOAT_EQ(s.Volume(), c.volume) << c.in;
    EXPECT_FLOAT_EQ(dist.DistortionLevel(), c.level) << c.in;
  }
  // The cutoff has a floor of 10, so 1 is raised to it.
  low.SetCutoffFrequency(1);
  EXPECT_FLOAT_EQ(low.CutoffFrequency(), 10);
  // A clip without a length plays until stopped.
  s.Play();
  world.Run(100, 1);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.Time(), 100, 1e-9);
}

TEST_F(AudioTest, SceneFieldsHandlersAndTheActiveListener) {
  GameObject& obj = scene->CreateObject("Radio");
  auto& s = obj.AddComponent<AudioSource>();
  auto& low = obj.AddComponent<AudioLowPassFilter>();
  ObjectPathResolver r(obj);
  Registry& reg = Registry::Global();
  reg.SetField(s, "clip", "radio", r);
  reg.SetField(s, "loop", true, r);
  reg.SetField(low, "cutoffFrequency", 800, r);
  reg.Call(s, "Play", {});
  EXPECT_TRUE(s.IsPlaying());
  reg.Call(low, "SetEnabled", false);
  EXPECT_FALSE(low.Enabled());
  // Switching the filter off keeps its cutoff value.
  EXPECT_FLOAT_EQ(low.CutoffFrequency(), 800);

  // Active is asked of the class and not of a world, so this also requires that no earlier test
  // left a listener active.
  EXPECT_EQ(AudioListener::Active(), nullptr);
  GameObject& ears = scene->CreateObject("Ears");
  // Deactivated before the component is added, so that activating the object is what makes the
  // listener the active one.
  ears.SetActive(false);
  auto& listener = ears.AddComponent<AudioListener>();
  EXPECT_EQ(AudioListener::Active(), nullptr);
  ears.SetActive(true);
  EXPECT_EQ(AudioListener::Active(), &listener);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabled) {
  GameObject& obj = scene->CreateObject("Menu");
  // The object stays inactive while the clip and the flag are set. A source without a clip does
  // not start, so both must be in place before activation.
  obj.SetActive(false);
  auto& s = obj.AddComponent<AudioSource>();
  s.SetClip("menu");
  s.SetPlayOnAwake(true);
  EXPECT_FALSE(s.IsPlaying());
  obj.SetActive(true);
  EXPECT_TRUE(s.IsPlaying());
}

}  // namespace
}  // namespace slammed
