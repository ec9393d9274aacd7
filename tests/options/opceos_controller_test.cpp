// Options screen: native size, start-up from the store, every control, as the player and the store see them.
#include "options/opceos_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "car/carro.h"
#include "options/options_scene.h"
#include "options/types.h"
#include "persistence/save_controller.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/engine_sound.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_rig.h"

namespace slammed {
namespace {

using testing::kAuthored;
using testing::kNormal;
using testing::kSelected;
using testing::Screen;
using testing::ScreenDef;
using testing::WriteLogStore;
using Looks = std::array<Sprite, 4>;

// Exercises the options screen in a menu scene and a driving scene, comparing widgets, display
// settings, vehicle kit settings and stored preferences. Stored values are prepared first, then
// Open loads a scene and runs the frame in which the screen reads them, and handlers are called
// after that. One world and its preference store last for a whole test, so a second Open behaves
// like a later visit with the same saved data. The store logs its writes, which lets tests tell
// showing a value from saving it. Selected builds the expected look of a four-button row and needs
// an index from 0 to 3.
Looks Selected(int i) {
  Looks l{kNormal, kNormal, kNormal, kNormal};
  l[static_cast<std::size_t>(i)] = kSelected;
  return l;
}
const Looks kUntouched{kAuthored, kAuthored, kAuthored, kAuthored};

class OptionsTest : public ::testing::Test {
 protected:
  OptionsTest() {
    RegisterOptionsTypes();
    // The current car is static state shared by tests in one process, so a car left by an earlier
    // test must be cleared here.
    Carro::SetInstance(nullptr);
    auto store = std::make_unique<WriteLogStore>();
    // The raw pointer has to be taken before the store moves into the world. It stays valid for as
    // long as world_ owns the store.
    store_ = store.get();
    world_ = std::make_unique<World>(std::move(store));
    SetScreen(2340, 1080);
    // The scene fills the Screen given here when it loads. Loading Menu twice reuses menu_, so a
    // reference kept from the first Open then shows the second screen's widgets.
    testing::RegisterScreenScene(*world_, "Menu", {}, menu_);
    testing::RegisterScreenScene(*world_, "Mapa", {.menu = false, .gameplay = true}, drive_);
  }

  // Returns a reference to this world's settings, so tests can also assign to it to reset them
  // between rounds.
  VehicleKitSettings& Kit() { return VehicleKitSettings::Of(*world_); }

  // A phone whose display is w x h and whose game runs at that size.
  void SetScreen(int w, int h) {
    // Sets native and current size together. SetResolucao changes the current size, so a test that
    // needs a fresh display calls this again.
    DisplaySettings& d = world_->Display();
    d.nativeWidth = d.screenWidth = w;
    d.nativeHeight = d.screenHeight = h;
  }
  // Loads the scene and runs its first frame, in which the screen starts.
  Screen& Open(const std::string& scene) {
    world_->LoadScene(scene);
    world_->Step(1.0 / 60);
    return scene == "Menu" ? menu_ : drive_;
  }
  // A position in the write log. Pass it to KeysWrittenSince to look at later writes only.
  std::size_t Mark() const { return store_->writes.size(); }
  // Gives keys without values or repeats: writing the same value again still makes its key appear,
  // and two writes of one key count once.
  std::set<std::string> KeysWrittenSince(std::size_t mark) const {
    std::set<std::string> keys;
    for (std::size_t i = mark; i < store_->writes.size(); ++i) keys.insert(store_->writes[i].first);
    return keys;
  }
  PrefStore& Prefs() { return world_->Prefs(); }
  DisplaySettings& Display() { return world_->Display(); }

  std::unique_ptr<World> world_;
  WriteLogStore* store_ = nullptr;
  Screen menu_, drive_;
};

TEST_F(OptionsTest, NativeSizeIsCapturedByTheFirstScreenEverAndReadBackLater) {
  Screen& first = Open("Menu");
  EXPECT_EQ(first.op->largura, 2340);
  EXPECT_EQ(first.op->altura, 1080);
  // The field holds the flag as it was read at start, so it is false on the run that captures the
  // size even though the store now holds 1.
  EXPECT_FALSE(first.op->initResolucao);
  EXPECT_EQ(Prefs().Find("Resolucao_Largura"), PrefValue(2340));
  EXPECT_EQ(Prefs().Find("Resolucao_Altura"), PrefValue(1080));
  EXPECT_EQ(Prefs().Find("initResolucao"), PrefValue(1));

  // A later run on a screen of another size: the captured size stands and nothing is rewritten.
  SetScreen(1280, 720);
  std::size_t mark = Mark();
  Screen& later = Open("Mapa");
  EXPECT_TRUE(later.op->initResolucao);
  EXPECT_EQ(later.op->largura, 2340);
  EXPECT_EQ(later.op->altura, 1080);
  EXPECT_EQ(KeysWrittenSince(mark).count("Resolucao_Largura"), 0u);
  // Half of the captured 2340 x 1080, not of the 1280 x 720 display.
  later.op->SetResolucao(1);
  EXPECT_EQ(Display().screenWidth, 1170);
  EXPECT_EQ(Display().screenHeight, 540);
}

TEST_F(OptionsTest, ADamagedCaptureIsTakenAgain) {
  // Flag written and sizes lost, or sizes no screen has (int32 extremes).
  for (int bad : {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    Prefs().SetInt("initResolucao", 1);
    if (bad != 0) {
      Prefs().SetInt("Resolucao_Largura", bad);
      Prefs().SetInt("Resolucao_Altura", 1080);
    } else {
      Prefs().DeleteKey("Resolucao_Largura");
    }
    // A new sink per round keeps the count of one warning tied to that round.
    CapturingLogSink log;
    Screen& s = Open("Menu");
    EXPECT_EQ(s.op->largura, 2340) << bad;
    EXPECT_EQ(s.op->altura, 1080);
    EXPECT_EQ(Prefs().Find("Resolucao_Largura"), PrefValue(2340));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << bad;
  }
}

TEST_F(OptionsTest, ResolutionButtonsSetSharesOfTheNativeSizeFullScreenAndSaveTheCode) {
  struct Case {
    int w, h, code, wantW, wantH;
  };
  // Code n gives (n + 1) quarters of each native side: code 2 turns 2340 x 1080 into 1755 x 810,
  // and 1080 x 2400 into 810 x 1800.
  const Case cases[] = {
      {2340, 1080, 0, 585, 270},   {2340, 1080, 1, 1170, 540}, {2340, 1080, 2, 1755, 810},
      {2340, 1080, 3, 2340, 1080}, {1080, 2400, 2, 810, 1800},  // portrait phone, the 720 button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " code " + std::to_string(c.code));
    // Forces a new capture. Otherwise the size captured in the first round would stand and the
    // portrait case would be computed from 2340 x 1080.
    Prefs().DeleteKey("initResolucao");
    SetScreen(c.w, c.h);
    Screen& s = Open("Menu");
    // Switched off first, so that the full screen seen below can come only from SetResolucao.
    Display().fullScreen = false;
    s.op->SetResolucao(c.code);
    EXPECT_EQ(Display().screenWidth, c.wantW);
    EXPECT_EQ(Display().screenHeight, c.wantH);
    EXPECT_TRUE(Display().fullScreen);
    EXPECT_EQ(Prefs().Find("Resolucao"), PrefValue(c.code));
    EXPECT_EQ(s.ResolutionLooks(), Selected(c.code));
  }
  int w = 0, h = 0;
  // 1081 / 4 is 270.25, which becomes 270. Code 4 lies past the last size and makes the function
  // return false.
  ASSERT_TRUE(OpceosController::TamanhoResolucao(0, 1081, 1081, w, h));
  EXPECT_EQ(w, 270);  // truncated
  EXPECT_FALSE(OpceosController::TamanhoResolucao(4, 1081, 1081, w, h));
}

TEST_F(OptionsTest, WithNoSavedValuesTheMenuStartsOnUltraFullSizeArrowsNoBlurAndMusic) {
  Screen& s = Open("Menu");
  EXPECT_EQ(s.QualityLooks(), Selected(3));
  EXPECT_EQ(s.ResolutionLooks(), Selected(3));
  EXPECT_EQ(s.Highlights(), (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(Kit().controlMode, ControlMode::TouchButtons);
  // Blur starts off, so it is the off button that carries the selected look.
  EXPECT_EQ(s.blurOn->sprite, kNormal);
  EXPECT_EQ(s.blurOff->sprite, kSelected);
  EXPECT_TRUE(s.music->IsPlaying());
  EXPECT_EQ(s.musicOn->sprite, kSelected);
  EXPECT_EQ(s.musicOff->sprite, kNormal);
  // Driving preset 1 is in effect for every car.
  ASSERT_NE(Kit().PresetInEffect(), nullptr);
  EXPECT_EQ(Kit().selectedBehaviour, 1);
  // The saved (default) quality and resolution are in effect; only the native size was stored.
  EXPECT_EQ(Display().qualityLevel, 3);
  EXPECT_EQ(Display().screenWidth, 2340);
  // Mark 0 covers the log from the world's construction. Comparing the whole set means that
  // storing a default, such as Qualidade 3, would fail here.
  EXPECT_EQ(KeysWrittenSince(0), (std::set<std::string>{"initResolucao", "Resolucao_Largura", "Resolucao_Altura"}));
  EXPECT_EQ(s.op->index, 0);
  EXPECT_EQ(s.op->qualidade.qualidadeSelecionado, 3);
  EXPECT_EQ(s.op->resolucao.resolucaoSelecionado, 3);
}

TEST_F(OptionsTest, ASavedQualityAndResolutionAreShownAndAppliedAtStart) {
  Prefs().SetInt("Qualidade", 1);
  Prefs().SetInt("Resolucao", 0);
  // Taken after the two values above are stored, so the test's own writes do not count.
  std::size_t mark = Mark();
  Screen& s = Open("Menu");
  EXPECT_EQ(s.QualityLooks(), Selected(1));
  EXPECT_EQ(s.ResolutionLooks(), Selected(0));
  EXPECT_EQ(Display().qualityLevel, 1);
  EXPECT_EQ(Display().screenWidth, 585);
  EXPECT_EQ(Display().screenHeight, 270);
  // Applying saved values at start must not go through a path that saves them again.
  EXPECT_EQ(KeysWrittenSince(mark).count("Qualidade") + KeysWrittenSince(mark).count("Resolucao"), 0u);
}

TEST_F(OptionsTest, ControlCodesHighlightTheirSchemeAndSetTheKitsMode) {
  struct Case {
    int code;
    std::array<bool, 4> highlights;  // setas, volante, acelerometro, joystick
    ControlMode mode;
  };
  const Case cases[] = {
      {0, {true, false, false, false}, ControlMode::TouchButtons},
      {1, {false, true, false, false}, ControlMode::SteeringWheel},
      {2, {false, false, true, false}, ControlMode::Tilt},
      {3, {false, false, false, true}, ControlMode::Joystick},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    // Saved: the screen starts with it.
    Kit() = VehicleKitSettings{};
    Prefs().SetInt("TipoControle", c.code);
    Screen& s = Open("Menu");
    EXPECT_EQ(s.Highlights(), c.highlights);
    EXPECT_EQ(Kit().controlMode, c.mode);
    EXPECT_EQ(s.op->index, c.code);

    // Picked: the same, and the code is saved.
    Prefs().DeleteKey("TipoControle");
    // With the key deleted above and the settings reset again, both the mode and the stored code
    // below must come from SelecionarControles.
    Kit() = VehicleKitSettings{};
    s.op->SelecionarControles(c.code);
    EXPECT_EQ(s.Highlights(), c.highlights);
    EXPECT_EQ(Kit().controlMode, c.mode);
    EXPECT_EQ(Prefs().Find("TipoControle"), PrefValue(c.code));
  }
}

TEST_F(OptionsTest, OutOfRangeCodesChangeAndSaveNothing) {
  // The three stored codes cover values far above, just below and just past the range 0 to 3.
  Prefs().SetInt("TipoControle", 9);
  Prefs().SetInt("Qualidade", -1);
  Prefs().SetInt("Resolucao", 4);
  // Differs from the default TouchButtons, so the check below proves that the screen sets the mode
  // even when it falls back.
  Kit().controlMode = ControlMode::Joystick;
  // Must exist before Open, since the warnings are logged while the screen starts.
  CapturingLogSink log;
  Screen& s = Open("Menu");
  // Saved codes outside the tables read as the defaults, one warning each.
  EXPECT_EQ(s.Highlights(), (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(Kit().controlMode, ControlMode::TouchButtons);
  EXPECT_EQ(s.QualityLooks(), Selected(3));
  EXPECT_EQ(s.ResolutionLooks(), Selected(3));
  EXPECT_EQ(log.CountContaining("stored control scheme 9"), 1u);
  EXPECT_EQ(log.CountContaining("stored quality -1"), 1u);
  EXPECT_EQ(log.CountContaining("stored resolution 4"), 1u);
  EXPECT_EQ(Prefs().GetInt("Qualidade", 0), -1) << "reading stores nothing";

  // Code 2 is not the default for any of the three controls, so a bad code that fell back to a
  // default instead of being ignored would show.
  s.op->SetQualidade(2);
  s.op->SetResolucao(2);
  s.op->SelecionarControles(2);
  // A copy, not a reference: it keeps the values from before the bad calls for comparison.
  const DisplaySettings before = Display();
  const std::size_t mark = Mark();
  for (int bad : {-1, 4, 7}) {
    s.op->SetQualidade(bad);
    s.op->SetResolucao(bad);
    s.op->SelecionarControles(bad);
  }
  // The log must not grow at all, so even rewriting the current code counts as a failure.
  EXPECT_EQ(Mark(), mark);
  EXPECT_EQ(Display().qualityLevel, before.qualityLevel);
  EXPECT_EQ(Display().screenWidth, before.screenWidth);
  EXPECT_EQ(Display().screenHeight, before.screenHeight);
  EXPECT_EQ(s.QualityLooks(), Selected(2));
  EXPECT_EQ(s.ResolutionLooks(), Selected(2));
  EXPECT_EQ(s.Highlights(), (std::array<bool, 4>{false, false, true, false}));
  EXPECT_EQ(Kit().controlMode, ControlMode::Tilt);
}

TEST_F(OptionsTest, QualityButtonsSetTheEngineLevelAndSave) {
  Screen& s = Open("Menu");
  s.op->SetQualidade(0);
  EXPECT_EQ(Display().qualityLevel, 0);
  EXPECT_EQ(Prefs().Find("Qualidade"), PrefValue(0));
  EXPECT_EQ(s.QualityLooks(), Selected(0));
}

TEST_F(OptionsTest, MotionBlurInTheMenuIsSavedOnlyAndTheNextDrivingSceneStartsWithIt) {
  Screen& m = Open("Menu");
  m.op->SetMotionBlur(true);
  EXPECT_EQ(Prefs().Find("MotionBlur"), PrefValue(1));
  EXPECT_EQ(m.blurOn->sprite, kSelected);
  EXPECT_EQ(m.blurOff->sprite, kNormal);
  // In the menu the handler updates the store and the buttons but not the effect. The driving
  // scene reads the stored flag when it starts.
  EXPECT_FALSE(m.volume->TryGetMotionBlur()->enabled);  // the menu's effect is left alone

  Screen& d = Open("Mapa");
  EXPECT_TRUE(d.volume->TryGetMotionBlur()->enabled);
  EXPECT_EQ(d.blurOn->sprite, kSelected);
  EXPECT_FALSE(d.music->IsPlaying());  // no menu music in a driving scene
  // The music buttons keep the look they were built with, because a driving scene does not set
  // them at start.
  EXPECT_EQ(d.musicOn->sprite, kAuthored);

  d.op->SetMotionBlur(false);
  EXPECT_FALSE(d.volume->TryGetMotionBlur()->enabled);
  EXPECT_EQ(Prefs().Find("MotionBlur"), PrefValue(0));
  EXPECT_EQ(d.blurOff->sprite, kSelected);

  // A profile without the effect: the flag and the buttons still work.
  d.volume->RemoveMotionBlur();
  // Must not fail when the profile has no motion blur to switch: saving and button looks do not
  // depend on the effect.
  d.op->SetMotionBlur(true);
  EXPECT_EQ(Prefs().Find("MotionBlur"), PrefValue(1));
  EXPECT_EQ(d.blurOn->sprite, kSelected);
}

TEST_F(OptionsTest, MenuMusicSwitchPlaysStopsAndIsRememberedByTheNextMenu) {
  Screen& s = Open("Menu");
  s.op->SetMusicMenu(false);
  EXPECT_FALSE(s.music->IsPlaying());
  EXPECT_EQ(s.musicOn->sprite, kNormal);
  EXPECT_EQ(s.musicOff->sprite, kSelected);
  EXPECT_EQ(Prefs().Find("MusicMenu"), PrefValue(0));

  Screen& again = Open("Menu");
  // The saved 0 overrides the default, under which a menu with no stored value starts playing.
  EXPECT_FALSE(again.music->IsPlaying());
  EXPECT_EQ(again.musicOff->sprite, kSelected);
  again.op->SetMusicMenu(true);
  EXPECT_TRUE(again.music->IsPlaying());
  EXPECT_EQ(Prefs().Find("MusicMenu"), PrefValue(1));
}

TEST_F(OptionsTest, FrameRateToggleShowsTheCounterAndItsBackgroundOnlyInTheMenu) {
  Screen& m = Open("Menu");
  EXPECT_FALSE(m.fpsText->Enabled());  // nothing saved: the counter starts hidden
  EXPECT_FALSE(m.fpsBackground->Enabled());
  // Changes the toggle without calling its listeners. SetShowFPS takes no argument and reads the
  // toggle, so the toggle has to be set before the call.
  m.fps->SetIsOnWithoutNotify(true);
  m.op->SetShowFPS();
  EXPECT_TRUE(m.fpsText->Enabled());
  EXPECT_TRUE(m.fpsBackground->Enabled());
  EXPECT_EQ(Prefs().Find("fpsShow"), PrefValue(1));

  // The next screen shows the saved state on its toggle and counter; in a driving scene the
  // background is not touched.
  Screen& d = Open("Mapa");
  EXPECT_TRUE(d.fps->IsOn());
  EXPECT_TRUE(d.fpsText->Enabled());
  d.fps->SetIsOnWithoutNotify(false);
  d.op->SetShowFPS();
  EXPECT_FALSE(d.fpsText->Enabled());
  // Still enabled although the counter was just hidden, which shows that the driving scene leaves
  // the background as it was built.
  EXPECT_TRUE(d.fpsBackground->Enabled());
  EXPECT_EQ(Prefs().Find("fpsShow"), PrefValue(0));
}

TEST_F(OptionsTest, CarTogglesAndVolumeSliderShowSavedValuesWithoutSavingAndTheTogglesSave) {
  Prefs().SetInt("SomRealista", 1);
  Prefs().SetFloat("VolumeRoncoCarro", 0.25f);
  const std::size_t mark = Mark();
  Screen& s = Open("Menu");
  EXPECT_TRUE(s.speaker->IsOn());
  EXPECT_FALSE(s.mirrors->IsOn());
  EXPECT_FLOAT_EQ(s.engineVolume->Value(), 0.25f);
  // Setting the widgets from the store must not trigger their save handlers, or merely opening the
  // screen would write these keys.
  EXPECT_EQ(KeysWrittenSince(mark).count("VolumeRoncoCarro") + KeysWrittenSince(mark).count("SomRealista"), 0u);

  s.speaker->SetIsOnWithoutNotify(false);
  // Like the frame rate handler, it takes the new state from its toggle, so calling it first would
  // save the old state.
  s.op->SetAltoFalanteRealista();
  s.mirrors->SetIsOnWithoutNotify(true);
  s.op->SetRetrovisoresRealistas();
  EXPECT_EQ(Prefs().Find("SomRealista"), PrefValue(0));
  EXPECT_EQ(Prefs().Find("RetrovisoresRealista"), PrefValue(1));
}

// A car with three engine notes, each a synthesizer with its turbo whistle as first child.
Carro& BuildCar(World& world) {
  // The hierarchy matters: the position under Roncos is the note's index, and the whistle is
  // expected as child 0 of its note. The volume test reads both by position.
  LambdaObjectTemplate tmpl([](Scene& scene, GameObject* parent) -> GameObject& {
    GameObject& car = scene.CreateObject("Carro", parent);
    car.AddComponent<Rigidbody>();
    car.AddComponent<VehicleRig>();
    Carro& c = car.AddComponent<Carro>();
    GameObject& roncos = scene.CreateObject("Roncos", &car);
    for (int i = 0; i < 3; ++i) {
      GameObject& nota = scene.CreateObject("Ronco" + std::to_string(i), &roncos);
      nota.AddComponent<EngineSynth>();
      scene.CreateObject("Turbo", &nota).AddComponent<TurboSound>();
    }
    c.ronco.roncos = &roncos;
    c.ronco.qtdRoncos = 2;
    return car;
  });
  return *world.Instantiate(tmpl).GetComponent<Carro>();
}

TEST_F(OptionsTest, EngineVolumeSliderSetsTheActiveNoteAndItsWhistleOnly) {
  Screen& s = Open("Mapa");
  // Without a current car the value is only saved.
  s.engineVolume->SetValueWithoutNotify(0.5f);
  // Having no current car is a normal case here: the call must return without an error and still
  // save.
  s.op->SetVolumeRoncoCarro();
  EXPECT_EQ(Prefs().Find("VolumeRoncoCarro"), PrefValue(0.5f));

  Carro& car = BuildCar(*world_);
  // Creating the car makes it the current one without further setup. The slider acts on that car,
  // so the rest of the test depends on this.
  ASSERT_EQ(Carro::Instance().get(), &car);
  // The middle of three notes, so a volume spilling over to either neighbour is caught.
  car.ronco.roncoSelecionado = 1;
  s.engineVolume->SetValueWithoutNotify(0.75f);
  s.op->SetVolumeRoncoCarro();
  EXPECT_EQ(Prefs().Find("VolumeRoncoCarro"), PrefValue(0.75f));
  GameObject& roncos = *car.ronco.roncos;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    // 1.0 is the volume the other notes and whistles had from the start, so it means they were
    // left untouched.
    const float want = i == 1 ? 0.75f : 1.0f;
    EXPECT_FLOAT_EQ(roncos.Child(i).GetComponent<EngineSynth>()->MasterVolume(), want);
    EXPECT_FLOAT_EQ(roncos.Child(i).Child(0).GetComponent<TurboSound>()->MasterVolume(), want);
  }

  // A selected note past the notes ends the operation with an error after the value is saved.
  car.ronco.roncoSelecionado = 5;
  s.engineVolume->SetValueWithoutNotify(0.125f);
  // The value is saved before the note is looked up, so the store holds 0.125 even though index 5
  // does not exist among three notes.
  EXPECT_THROW(s.op->SetVolumeRoncoCarro(), IndexOutOfRangeError);
  EXPECT_EQ(Prefs().Find("VolumeRoncoCarro"), PrefValue(0.125f));
}

TEST_F(OptionsTest, HandlersAreRegisteredForSceneBindings) {
  Screen& s = Open("Menu");
  // Calls by name with an argument, as a scene binding does. Renaming a handler without updating
  // its registration would break the binding at run time, not at compile time.
  Registry::Global().Call(*s.op, "SetQualidade", 1);
  Registry::Global().Call(*s.op, "SetMotionBlur", true);
  EXPECT_EQ(Prefs().Find("Qualidade"), PrefValue(1));
  EXPECT_EQ(Prefs().Find("MotionBlur"), PrefValue(1));
  const TypeInfo* t = Registry::Global().Find("OpceosController");
  ASSERT_NE(t, nullptr);
  for (const char* h : {"SetResolucao", "SelecionarControles", "SetShowFPS", "SetVolumeRoncoCarro", "SetMusicMenu",
                        "SetAltoFalanteRealista", "SetRetrovisoresRealistas"})
    EXPECT_NE(t->FindHandler(h), nullptr) << h;
  // The dotted path reaches a field inside the nested musicMenu part, so that scenes can assign it
  // by name.
  EXPECT_NE(t->FindField("musicMenu.audioSource"), nullptr);
}

TEST_F(OptionsTest, WithoutASaveControllerTheScreenReportsItAndChangesNothing) {
  CapturingLogSink log;
  world_->CreateScene("Vazio");
  // The scene holds nothing but this component, so its start in the next step finds no
  // SaveController and logs that once.
  OpceosController& op = world_->CreateObject("Opcoes").AddComponent<OpceosController>();
  world_->Step(1.0 / 60);
  EXPECT_EQ(log.CountContaining("no SaveController"), 1u);
  const int level = Display().qualityLevel;
  // The exception has to come before the quality is applied, so a failed call leaves the display
  // level as it was.
  EXPECT_THROW(op.SetQualidade(0), MissingPartError);
  EXPECT_EQ(Display().qualityLevel, level);
}

}  // namespace
}  // namespace slammed
