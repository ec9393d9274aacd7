// The sound-system controls act on exactly the first three music channels.
#include "workshop/mixer_controller_som.h"

#include <gtest/gtest.h>

#include "workshop/workshop_fixture.h"

namespace slammed {
namespace {

using testing::WorkshopTest;

// Builds a mixer with four channels, one more than its controls may touch, and calls the handlers
// by name through the registry. The fourth channel is the control sample: after a call it must
// still hold its own value while the first three change together. Source, low-pass filter and
// distortion filter are pushed in the same order, so one index means one channel in the three
// lists.
TEST_F(WorkshopTest, SoundSystemControlsSetTheFirstThreeChannelsOnly) {
  GameObject& o = Make("Som");
  MixerControllerSOM& mixer = o.AddComponent<MixerControllerSOM>();
  for (int i = 0; i < 4; ++i) {
    GameObject& canal = Make("Canal" + std::to_string(i), &o);
    AudioSource& fonte = canal.AddComponent<AudioSource>();
    fonte.SetClip("musica");
    fonte.SetVolume(0.5f);
    fonte.Play();
    AudioLowPassFilter& passaBaixa = canal.AddComponent<AudioLowPassFilter>();
    // Channels 0 and 2 start with the filter on, 1 and 3 with it off, so the handler must bring
    // mixed states to one value.
    passaBaixa.SetEnabled(i % 2 == 0);
    AudioDistortionFilter& distorcao = canal.AddComponent<AudioDistortionFilter>();
    distorcao.SetDistortionLevel(0.1f);
    mixer.musicaAudioSources.push_back(&fonte);
    mixer.audioLowPassFilters.push_back(&passaBaixa);
    mixer.audioDistortionFilters.push_back(&distorcao);
  }
  ASSERT_EQ(MixerControllerSOM::Instance(), &mixer);
  auto call = [&](const char* h, HandlerArg a) { Registry::Global().Call(mixer, h, a); };
  auto& f = mixer.audioLowPassFilters;

  call("Abafado", true);
  // The repeat tells setting from toggling: channel 1 starts off, and two toggles would leave it
  // off.
  call("Abafado", true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f[i]->Enabled());
  EXPECT_FALSE(f[3]->Enabled());
  // Turned on by hand so that the following switch-off has something to leave alone on channel 3.
  f[3]->SetEnabled(true);
  call("Abafado", false);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f[i]->Enabled());
  EXPECT_TRUE(f[3]->Enabled());

  call("Grave", 0.8f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mixer.audioDistortionFilters[i]->DistortionLevel(), 0.8f);
  EXPECT_FLOAT_EQ(mixer.audioDistortionFilters[3]->DistortionLevel(), 0.1f);

  call("Volume", 0.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(mixer.musicaAudioSources[i]->Volume(), 0);
    // Volume 0 mutes without stopping playback.
    EXPECT_TRUE(mixer.musicaAudioSources[i]->IsPlaying());
  }
  call("Volume", 1.0f);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(mixer.musicaAudioSources[i]->Volume(), 1);
  EXPECT_FLOAT_EQ(mixer.musicaAudioSources[3]->Volume(), 0.5f);

  // A short or gappy list sets what is there.
  mixer.musicaAudioSources = {mixer.musicaAudioSources[0], nullptr};
  // The list now has two entries and the second is null, so the handler must respect both the
  // length and the gap.
  call("Volume", 0.3f);
  EXPECT_FLOAT_EQ(mixer.musicaAudioSources[0]->Volume(), 0.3f);
}

}  // namespace
}  // namespace slammed
