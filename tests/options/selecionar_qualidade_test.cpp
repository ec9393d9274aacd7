// Quality and resolution toggle panel, and the frame-rate counter it sits beside.
#include "options/selecionar_qualidade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "options/frame_rate_counter.h"
#include "options/options_scene.h"
#include "options/types.h"
#include "platform/core/log.h"
#include "platform/engine/event.h"

namespace slammed {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::WriteLogStore;

// Hosts the toggle panel in a scene named "Painel", with a write-logging store and a fake display
// underneath. The widget pointers stay null until Open() loads the scene, so a test can first put
// saved codes in the store and then see how the panel starts from them.
class SelecionarQualidadeTest : public ::testing::Test {
 protected:
  SelecionarQualidadeTest() {
    RegisterOptionsTypes();
    auto store = std::make_unique<WriteLogStore>();
    // The raw pointer is taken before ownership moves into the world. It stays usable for as long
    // as world_ lives.
    store_ = store.get();
    world_ = std::make_unique<World>(std::move(store));
    // Native and current size start equal, so any resize shows up as a difference. Both numbers
    // divide by four, which keeps the expected shares whole.
    world_->Display().nativeWidth = world_->Display().screenWidth = 2340;
    world_->Display().nativeHeight = world_->Display().screenHeight = 1080;
    world_->Scenes().Register("Painel", std::make_shared<LambdaSceneTemplate>([this](Scene& s) {
      s.CreateObject("SaveController").AddComponent<SaveController>();
      GameObject& root = s.CreateObject("Qualidade");
      const char* q[] = {"baixa", "media", "alta", "ultra"};
      const char* r[] = {"toggle360", "toggle480", "toggle720", "toggle1080"};
      for (int i = 0; i < 4; ++i) {
        quality_[i] = &s.CreateObject(q[i], &root).AddComponent<Toggle>();
        resolution_[i] = &s.CreateObject(r[i], &root).AddComponent<Toggle>();
      }
      panel_ = &root.AddComponent<SelecionarQualidade>();
      // The leading 0 fills the selected-code member, and the toggles follow in code order, so
      // position i + 1 holds code i.
      panel_->qualidade = {0, quality_[0], quality_[1], quality_[2], quality_[3]};
      panel_->resolucao = {0, resolution_[0], resolution_[1], resolution_[2], resolution_[3]};
      // As the panel is put together: each toggle's change calls its group's operation.
      for (int i = 0; i < 4; ++i) {
        // The handler is bound by type and method name rather than by pointer, so renaming either
        // one in the panel has to be matched here.
        quality_[i]->onValueChanged.AddBinding({.target = &root, .type = "SelecionarQualidade", .handler = "SetQualidade"});
        resolution_[i]->onValueChanged.AddBinding(
            {.target = &root, .type = "SelecionarQualidade", .handler = "SetResolucao"});
      }
    }));
  }

  // Loads the panel and runs one frame, so that start-up work is done before a test looks at the
  // toggles.
  void Open() {
    world_->LoadScene("Painel");
    world_->Step(1.0 / 60);
  }
  // Filters the log by key and keeps the order, so both the number of saves and their sequence can
  // be checked.
  std::vector<PrefValue> WritesOf(const std::string& key) const {
    std::vector<PrefValue> out;
    for (auto& [k, v] : store_->writes)
      if (k == key) out.push_back(v);
    return out;
  }
  // Switches the toggles off silently, because a notified change would run the bound handlers and
  // save codes. The log is cleared last, so later checks see only what the test does next.
  void AllOff() {
    for (Toggle* t : quality_) t->SetIsOnWithoutNotify(false);
    for (Toggle* t : resolution_) t->SetIsOnWithoutNotify(false);
    store_->writes.clear();
  }

  std::unique_ptr<World> world_;
  WriteLogStore* store_ = nullptr;
  SelecionarQualidade* panel_ = nullptr;
  std::array<Toggle*, 4> quality_{}, resolution_{};
};

TEST_F(SelecionarQualidadeTest, OpeningShowsTheSavedCodesAndChangesAndStoresNothing) {
  world_->Prefs().SetInt("Resolucao", 1);
  // The set-up write above was logged too and would spoil the check that opening stores nothing.
  store_->writes.clear();
  // A copy, not a reference: a reference would follow the display and hide a change.
  const DisplaySettings before = world_->Display();
  Open();
  EXPECT_TRUE(quality_[3]->IsOn());  // no saved quality: ultra
  EXPECT_TRUE(resolution_[1]->IsOn());
  for (int i = 0; i < 4; ++i) {
    if (i != 3) {
      EXPECT_FALSE(quality_[i]->IsOn()) << i;
    }
    if (i != 1) {
      EXPECT_FALSE(resolution_[i]->IsOn()) << i;
    }
  }
  // The panel's own selected codes must agree with the toggles: 3 from the default, 1 from the
  // store.
  EXPECT_EQ(panel_->qualidade.qualidadeSelecionado, 3);
  EXPECT_EQ(panel_->resolucao.resolucaoSelecionado, 1);
  EXPECT_THAT(store_->writes, IsEmpty());
  EXPECT_EQ(world_->Display().screenWidth, before.screenWidth);
  EXPECT_EQ(world_->Display().screenHeight, before.screenHeight);
  EXPECT_EQ(world_->Display().qualityLevel, before.qualityLevel);

  // A code saved elsewhere (the options screen's buttons) shows here on the next frame, silently.
  SaveController::Instance()->SetResolucao(2);
  SaveController::Instance()->SetQualidade(0);
  store_->writes.clear();
  world_->Step(1.0 / 60);
  EXPECT_TRUE(resolution_[2]->IsOn());
  EXPECT_FALSE(resolution_[1]->IsOn());
  EXPECT_TRUE(quality_[0]->IsOn());
  EXPECT_FALSE(quality_[3]->IsOn());
  EXPECT_THAT(store_->writes, IsEmpty());
  // Following a code saved elsewhere moves the toggles only. The display keeps its size, since
  // applying it is left to whoever saved the code.
  EXPECT_EQ(world_->Display().screenWidth, before.screenWidth);
}

TEST_F(SelecionarQualidadeTest, SeveralTogglesOnApplyInTurnAndTheLastStays) {
  Open();
  AllOff();
  // Set silently, as a notified change would run the handler before both toggles are on.
  quality_[1]->SetIsOnWithoutNotify(true);
  quality_[3]->SetIsOnWithoutNotify(true);
  panel_->SetQualidade();
  // Both codes are saved, lowest first, so code 3 is applied last and stays as the quality level.
  EXPECT_THAT(WritesOf("Qualidade"), ElementsAre(PrefValue(1), PrefValue(3)));
  EXPECT_EQ(world_->Display().qualityLevel, 3);
}

TEST_F(SelecionarQualidadeTest, ResolutionTogglesSetSharesOfTheNativeSizeAndTheOptionsScreenShowsTheCode) {
  Open();
  // Code c gives (c + 1) quarters of 2340 x 1080: code 0 is 585 x 270, code 2 is 1755 x 810.
  const int w[] = {585, 1170, 1755, 2340}, h[] = {270, 540, 810, 1080};
  for (int code = 0; code < 4; ++code) {
    SCOPED_TRACE(code);
    AllOff();
    // Reset on each pass, so finding it true afterwards proves that this very call turned full
    // screen on.
    world_->Display().fullScreen = false;
    resolution_[code]->SetIsOnWithoutNotify(true);
    panel_->SetResolucao();
    EXPECT_EQ(world_->Display().screenWidth, w[code]);
    EXPECT_EQ(world_->Display().screenHeight, h[code]);
    EXPECT_TRUE(world_->Display().fullScreen);
    EXPECT_THAT(WritesOf("Resolucao"), ElementsAre(PrefValue(code)));
  }

  // The size the options screen captured is the native size, as there.
  world_->Prefs().SetInt("initResolucao", 1);
  // With the captured size in the store, 1000 x 501 replaces the display's own size as the base.
  // Code 1 takes half, and the odd height shows the fraction being dropped: 250.5 becomes 250.
  world_->Prefs().SetInt("Resolucao_Largura", 1000);
  world_->Prefs().SetInt("Resolucao_Altura", 501);
  AllOff();
  resolution_[1]->SetIsOnWithoutNotify(true);
  panel_->SetResolucao();
  EXPECT_EQ(world_->Display().screenWidth, 500);
  EXPECT_EQ(world_->Display().screenHeight, 250);
  testing::Screen screen;
  testing::RegisterScreenScene(*world_, "Menu", {}, screen);
  world_->LoadScene("Menu");
  world_->Step(1.0 / 60);
  // The panel saved code 1, so the options screen marks its second image and draws the others,
  // such as index 3, as normal.
  EXPECT_EQ(screen.resolution[1]->sprite, testing::kSelected);
  EXPECT_EQ(screen.resolution[3]->sprite, testing::kNormal);
}

TEST_F(SelecionarQualidadeTest, NoToggleOnChangesAndSavesNothingAndBadSavedCodesShowTheDefaults) {
  // 4 is one past the last code and -1 is one below the first, so both edges of the range are
  // covered.
  world_->Prefs().SetInt("Qualidade", 4);
  world_->Prefs().SetInt("Resolucao", -1);
  store_->writes.clear();
  const DisplaySettings before = world_->Display();
  // Must exist before Open(), because the warnings are raised while the panel starts.
  CapturingLogSink log;
  Open();
  EXPECT_TRUE(quality_[3]->IsOn());
  EXPECT_TRUE(resolution_[3]->IsOn());
  // One warning for each of the two bad entries.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  world_->Step(1.0 / 60);  // the bad saved codes are not followed frame by frame
  EXPECT_TRUE(quality_[3]->IsOn());
  AllOff();
  panel_->SetQualidade();
  panel_->SetResolucao();
  // AllOff() emptied the log just before, so this covers the two handler calls above: with no
  // toggle on, neither saves a code.
  EXPECT_THAT(store_->writes, IsEmpty());
  EXPECT_EQ(world_->Display().qualityLevel, before.qualityLevel);
  EXPECT_EQ(world_->Display().screenWidth, before.screenWidth);
}

TEST(FrameRateCounterTest, AsksFor60AndWritesTheRateEveryHalfSecondOfRealTime) {
  RegisterOptionsTypes();
  World world(std::make_unique<MemoryPrefStore>());
  world.CreateScene("Mapa");
  Text& text = world.CreateObject("fpsText").AddComponent<Text>();
  FrameRateCounter& counter = world.CreateObject("fps").AddComponent<FrameRateCounter>();
  counter.fpsText = &text;
  // Checked before any frame has run, so the request must already be in place when AddComponent
  // returns.
  EXPECT_EQ(world.Display().targetFrameRate, 60);

  world.SetTimeScale(0);  // real time, not game time, is measured
  // 29 frames come to about 0.48 s, short of the half second, so nothing is written yet. The next
  // frame completes it: 30 frames / 0.5 s = 60.
  for (int i = 0; i < 29; ++i) world.Step(1.0 / 60);
  EXPECT_EQ(text.text, "");
  world.Step(1.0 / 60);
  EXPECT_EQ(text.text, "60 fps");
  // 15 frames of 1/30 s, then 3 frames of 1/4 s: frames over elapsed, rounded.
  for (int i = 0; i < 15; ++i) world.Step(1.0 / 30);
  EXPECT_EQ(text.text, "30 fps");
  // Counting restarts after each write. Two frames of 0.25 s reach 0.5 s, and 2 / 0.5 = 4.
  for (int i = 0; i < 2; ++i) world.Step(0.25);
  EXPECT_EQ(text.text, "4 fps");
  // One frame of 0.3 s is too short to trigger a write, and the second brings the total to 0.6 s.
  // The rate is divided by the time that really passed, not by a nominal 0.5 s.
  world.Step(0.3);
  world.Step(0.3);
  EXPECT_EQ(text.text, "3 fps");  // 2 frames in 0.6 s: 3.33 rounds to 3
}

}  // namespace
}  // namespace slammed
