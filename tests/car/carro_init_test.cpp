// The car's start-up: what a fresh store gives, the role differences, the wheel-controller shutdown and skin reloads.
#include <gtest/gtest.h>

#include "car/car_fixture.h"
#include "persistence/packed_color_codec.h"
#include "platform/core/log.h"

#include <functional>
#include <limits>

namespace slammed {
namespace {

using testing::CarWorld;
using testing::FullCarParts;

// Starts a test car from known resource values and checks what its start-up writes to the fields,
// the wheel rig, the materials and the preference store. Each test has its own CarWorld and so its
// own store; StartCar applies the resource values, links the car and runs the first frame. Stored
// values are either put in place before StartCar or changed afterwards and applied by calling Init
// again. The cases cover an empty store, the car's roles, the timed wheel shutdown, skin switches,
// a car without a link and stored values out of range.
Material& Mat(Renderer& r, const char* name) { return r.MaterialAt(r.FindMaterialIndex(name)); }

// The order is front left, front right, rear left, rear right. The pointers are borrowed from the
// car and are dereferenced unchecked by the two helpers below, so call this only after the
// start-up has filled the references.
std::array<Animator*, 4> Animators(const Carro& c) {
  return {c.rodas.flAnimator.get(), c.rodas.frAnimator.get(), c.rodas.rlAnimator.get(), c.rodas.rrAnimator.get()};
}

bool AllEnabled(const Carro& c) {
  for (Animator* a : Animators(c))
    if (!a->Enabled()) return false;
  return true;
}
// Not the negation of AllEnabled: with two controllers on and two off, both functions return
// false. Tests that expect a full shutdown therefore need this one.
bool NoneEnabled(const Carro& c) {
  for (Animator* a : Animators(c))
    if (a->Enabled()) return false;
  return true;
}

// The resource of the fresh-store case: standard wheel 2, tyre code 4, rear drive, engine note 1.
void Resource(Carro& c) {
  // The car number is the first index in the store keys and the skin number the second: car 0 with
  // skin 0 uses TamanhoRoda0_0, and with skin 1 TamanhoRoda0_1.
  c.carro.idCarro = 0;
  c.rodas.rodaPadrao = 2;
  c.rodas.tamanhoPneu = 4;
  c.carro.numTracao = 2;
  c.ronco.roncoInicial = 1;
  c.rodas.posRodaFrenteInit = 0.1f;
  c.rodas.posRodaTrasInit = 0.2f;
  // Reaches the rig as its boost consumption, expected as 17.0 even when the rig starts at 99.
  c.NoSConsumption = 17;
}

// A rig that starts unlike every default the start-up writes, so each write shows.
FullCarParts UnlikeDefaults() {
  FullCarParts parts;
  parts.rig.driveWheels = DriveWheels::Front;
  parts.rig.headlightColor = Color{0, 0, 1, 1};
  parts.rig.boostConsumption = 99;
  // Assigns whole wheels, so a member not named here returns to its default. The radius 0.3 must
  // become 0.4015893, the distance 0.2 must become 0.4 and the camber 3 must become 0.
  for (auto& w : parts.rig.wheels) w = {.radius = 0.3f, .suspensionDistance = 0.2f, .camber = 3};
  // Gives the stance parameters a value the store does not supply. If "aro" still reads 0.7 after
  // a start, the stored values were not applied.
  parts.stanceDefault = 0.7f;
  return parts;
}

TEST(CarroInit, FreshStoreStartsFromTheResourceAndTheStoreDefaultsAndStoresThreeEntries) {
  CarWorld w;
  Carro& c = w.StartCar(Resource, UnlikeDefaults());
  const VehicleRig& rig = *c.carro.rigCarScript;

  EXPECT_EQ(c.carro.carroGameObject.get(), &c.gameObject());
  // Wheel model 2 on every holder; the holder's last child untouched.
  for (const Ref<GameObject>* wheel : {&c.rodas.FL, &c.rodas.FR, &c.rodas.RL, &c.rodas.RR}) {
    GameObject& holder = (*wheel)->Child(0);
    // Models 0 to 4 take turns and only the resource's rodaPadrao, 2, may be active. Child 5 is no
    // model and has to stay on.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(holder.Child(i).ActiveSelf(), i == 2) << holder.Path() << " model " << i;
    EXPECT_TRUE(holder.Child(5).ActiveSelf());
    // Tyre code 4: scale 1, radius 0.4015893.
    EXPECT_EQ(holder.LocalScale().x, 1.0f);
    EXPECT_EQ(holder.LocalScale().z, 1.0f);
  }
  // Holds the highest model index, not the number of models: the five models 0 to 4 give 4.
  // qtdRoncos below follows the same rule, with three notes giving 2.
  EXPECT_EQ(c.rodas.qtdRodasCarro, 4);
  EXPECT_EQ(c.rodas.rodaSelecionada, 2);
  EXPECT_EQ(c.rodas.tamanhoPneu, 4);
  EXPECT_EQ(c.rodas.tamanhoRoda, 1.0f);
  EXPECT_EQ(c.rodas.tamanhoRodaColl, 0.4015893f);
  for (const PhysicsWheel& wh : rig.Wheels()) {
    EXPECT_EQ(wh.radius, 0.4015893f);
    EXPECT_EQ(wh.suspensionDistance, 0.4f);  // ride height 0.4 front and rear
    EXPECT_EQ(wh.camber, 0.0f);
  }
  EXPECT_EQ(rig.GetDriveWheels(), DriveWheels::Rear);
  EXPECT_EQ(c.carro.numTracao, 2);
  EXPECT_EQ(c.rodas.valorSuspensaoFrente, 0.4f);
  EXPECT_EQ(c.rodas.valorSupensaoTras, 0.4f);
  EXPECT_EQ(c.rodas.valorCambagemFrente, 0.0f);
  EXPECT_EQ(c.rodas.valorCambagemTras, 0.0f);
  EXPECT_EQ(rig.BoostConsumption(), 17.0f);

  // Engine note 1 alone.
  EXPECT_TRUE(c.ronco.roncos->ActiveSelf());
  EXPECT_EQ(c.ronco.qtdRoncos, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.ronco.roncos->Child(i).ActiveSelf(), i == 1);

  // Rim size and width 0; offsets the resource's.
  for (Animator* a : Animators(c)) {
    EXPECT_EQ(a->GetFloat("aro"), 0.0f);
    EXPECT_EQ(a->GetFloat("tala"), 0.0f);
  }
  EXPECT_EQ(c.rodas.flAnimator->GetFloat("fora"), 0.1f);
  EXPECT_EQ(c.rodas.frAnimator->GetFloat("fora"), 0.1f);
  EXPECT_EQ(c.rodas.rlAnimator->GetFloat("fora"), 0.2f);
  EXPECT_EQ(c.rodas.rrAnimator->GetFloat("fora"), 0.2f);

  // Body red, smoothness 1, metalness 0.3; glass black at tint 0.5.
  EXPECT_EQ(c.carro.corCarro, Color::Red());
  EXPECT_EQ(c.carro.corCarro_Glossiness, 1.0f);
  EXPECT_EQ(c.carro.corCarro_Metallic, 0.3f);
  EXPECT_EQ(c.carro.vectorCorCarro, (Vec3{1, 0, 0}));
  EXPECT_EQ(c.carro.corVidro, (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(c.carro.alfaVidro, 0.5f);
  Material& body = Mat(*c.carro.meshRendererCarro, "CorCarro (Instance)");
  EXPECT_EQ(body.GetColor(), Color::Red());
  EXPECT_EQ(body.GetFloat("_Glossiness"), 1.0f);
  EXPECT_EQ(body.GetFloat("_Metallic"), 0.3f);
  // Glass has no material of its own here: its tint is a property of the body material, next to
  // the paint.
  EXPECT_EQ(body.GetColor("_GlassColor"), (Color{0, 0, 0, 0.5f}));
  EXPECT_TRUE(body.MainTexture().Empty());

  // Wheels white, smoothness 0, metalness 0, on the models just shown.
  EXPECT_EQ(c.rodas.corRoda, Color::White());
  EXPECT_EQ(c.rodas.corRoda_Glossiness, 0.0f);
  EXPECT_EQ(c.rodas.corRoda_Metallic, 0.0f);
  // The start-up must collect these renderers after it has switched the model, or they would
  // belong to another model than Modelo2.
  for (const auto& r : c.rodas.skineedMeshRendererRodas) {
    ASSERT_TRUE(r);
    EXPECT_EQ(r->gameObject().Name(), "Modelo2");
    EXPECT_EQ(Mat(*r, "CorRoda (Instance)").GetColor(), Color::White());
  }

  // Headlights white; neon not installed, red, off, shadow on.
  EXPECT_EQ(c.sinalizadores.corFarolCarro, Color::White());
  EXPECT_EQ(rig.HeadlightColor(), Color::White());
  EXPECT_FALSE(c.neonCarro.neonCarroInstalado);
  EXPECT_FALSE(c.neonCarro.neonCarroLigado);
  EXPECT_EQ(c.neonCarro.corNeon, Color::Red());
  EXPECT_FALSE(c.neonCarro.neon->Enabled());
  EXPECT_TRUE(c.sombra.projetorSombra->Enabled());

  // The three request operations stored the resource's values under the current keys.
  PrefStore& p = w.prefs();
  ASSERT_TRUE(p.HasKey("TamanhoRoda0_0"));
  ASSERT_TRUE(p.HasKey("roda_carro0_0"));
  ASSERT_TRUE(p.HasKey("TracaoCarro0_0"));
  // The fallback -1 is none of the expected values, so an absent entry could not pass for a stored
  // one.
  EXPECT_EQ(p.GetInt("TamanhoRoda0_0", -1), 4);
  EXPECT_EQ(p.GetInt("roda_carro0_0", -1), 2);
  EXPECT_EQ(p.GetInt("TracaoCarro0_0", -1), 2);
}

TEST(CarroInit, WheelPaintFollowsTheWheelModelItPaints) {
  // The stored wheel colour must land on the model the start-up shows; painting before the model
  // step would find no renderers (first start) or the previous model's (a reload).
  CarWorld w;
  Carro& c = w.StartCar(Resource);
  const Color azul{0, 0, 1, 1};
  // Both calls change only the store; the car keeps model 2 in white until Init reads the entries
  // again. Init then has to show model 4 first and paint second.
  w.save().SetCor(0, w.save().coresPeca.roda, azul);
  w.save().SetPeca(0, w.save().pecaCarro.roda, 4);
  c.Init();
  GameObject& holder = c.rodas.FL->Child(0);
  Material& shown = Mat(*holder.Child(4).GetComponent<SkinnedMeshRenderer>(), "CorRoda (Instance)");
  // Model 2 is hidden by now but keeps the white of the first start, which shows that the reload
  // did not paint the old model.
  Material& previous = Mat(*holder.Child(2).GetComponent<SkinnedMeshRenderer>(), "CorRoda (Instance)");
  EXPECT_EQ(shown.GetColor(), azul);
  EXPECT_EQ(previous.GetColor(), Color::White());
}

TEST(CarroInit, MenuWorkshopAndDrivingCarsDifferInWheelControllersAndEngineNotes) {
  struct Case {
    const char* role;
    bool menu, oficina;
    bool controllersAfter10s, notesShown;
  };
  // The menu car keeps its controllers and hides the notes, the workshop car keeps both, and the
  // driving car loses its controllers but keeps the notes.
  for (const Case& k : {Case{"menu", true, false, true, false}, Case{"workshop", false, true, true, true},
                        Case{"driving", false, false, false, true}}) {
    CarWorld w;
    Carro& c = w.StartCar([&](Carro& r) {
      Resource(r);
      // The role is set in the configure step because the start-up already depends on it; setting
      // it after StartCar would be too late for the first shutdown.
      r.carro.carroMenu = k.menu;
      r.carro.carroDentroOficina = k.oficina;
    });
    // Eleven seconds pass the shutdown, due ten seconds after the start-up.
    w.world().Run(11, 2);
    EXPECT_EQ(AllEnabled(c), k.controllersAfter10s) << k.role;
    EXPECT_EQ(NoneEnabled(c), !k.controllersAfter10s) << k.role;
    EXPECT_EQ(c.ronco.roncos->ActiveSelf(), k.notesShown) << k.role;
  }
}

// Each start-up schedules a shutdown of its own and a later one does not replace an earlier one.
// The starts at 0 s and 4 s are due at 10 s and 14 s, so the controllers are on at 9.5, off at 10,
// switched on by hand, still on at 13.5 and off again at 14.
TEST(CarroInit, DrivingCarFreezesItsWheelsTenSecondsAfterEachStartUp) {
  CarWorld w;
  Carro& c = w.StartCar(Resource);  // start-up at t = 0
  World& world = w.world();
  world.Run(4, 2);                  // t = 4
  c.Init();                         // a second start-up within 10 s schedules a second shutdown
  world.Run(5.5, 2);                // t = 9.5
  EXPECT_TRUE(AllEnabled(c));
  world.Step(0.5);                  // t = 10
  EXPECT_EQ(world.Time(), 10.0);
  EXPECT_TRUE(NoneEnabled(c));
  c.AtivarAnimatorRodas();
  world.Run(3.5, 2);                // t = 13.5
  EXPECT_TRUE(AllEnabled(c)) << "the second shutdown is due at 14 s";
  world.Step(0.5);
  EXPECT_TRUE(NoneEnabled(c));
  // Switching the controllers on by hand schedules no new shutdown, so they are still on 20 s
  // later.
  c.AtivarAnimatorRodas();
  world.Run(20, 2);
  EXPECT_TRUE(AllEnabled(c)) << "no third shutdown";
}

TEST(CarroInit, ASkinSwitchReloadsThatSkinsOwnValuesOrTheDefaults) {
  CarWorld w;
  Carro& c = w.StartCar(Resource);
  SaveController& s = w.save();
  const Color azul{0, 0, 1, 1};
  // Skin 0 tuned away from every default.
  c.MudarTamanhoRoda(8);
  c.MudarRodaCarro(3);
  c.MudarTracao(3);
  s.SetCor(0, s.coresPeca.carro, azul);
  s.SetPecaFloat(0, s.pecaCarro.suspensaoFrente, 0.1f);

  c.carroSkin.numSkin = 1;  // never tuned: the defaults, not skin 0's values
  c.Init();
  EXPECT_EQ(c.rodas.tamanhoPneu, 4);
  EXPECT_EQ(c.rodas.rodaSelecionada, 2);
  EXPECT_EQ(c.carro.numTracao, 2);
  EXPECT_EQ(c.carro.corCarro, Color::Red());
  EXPECT_EQ(c.rodas.valorSuspensaoFrente, 0.4f);
  EXPECT_EQ(c.carro.rigCarScript->GetDriveWheels(), DriveWheels::Rear);
  // Loading an untuned skin also writes: the default tyre code is now stored under skin 1's own
  // key, and skin 0's entry stays as it was.
  EXPECT_EQ(w.prefs().GetInt("TamanhoRoda0_1", -1), 4);

  c.carroSkin.numSkin = 0;
  c.Init();
  EXPECT_EQ(c.rodas.tamanhoPneu, 8);
  EXPECT_EQ(c.rodas.rodaSelecionada, 3);
  EXPECT_EQ(c.carro.numTracao, 3);
  EXPECT_EQ(c.carro.corCarro, azul);
  EXPECT_EQ(c.rodas.valorSuspensaoFrente, 0.1f);
  EXPECT_EQ(c.carro.rigCarScript->GetDriveWheels(), DriveWheels::All);
}

TEST(CarroInit, GlassTintComesFromItsOwnEntry) {
  CarWorld w;
  Carro& c = w.StartCar(Resource);
  w.save().SetCor(0, w.save().coresPeca.vidro, Color{0.1f, 0.2f, 0.3f, 1});
  // Strength and colour are separate entries. The stored colour has alpha 1 and the strength entry
  // 0.2, and the loaded glass takes its alpha from the latter: 0.1, 0.2, 0.3 with alpha 0.2.
  w.save().SetAlfaVidro(0, 0.2f);
  c.Init();
  EXPECT_EQ(c.carro.corVidro, (Color{0.1f, 0.2f, 0.3f, 0.2f}));
  EXPECT_EQ(c.carro.alfaVidro, 0.2f);
}

TEST(CarroInit, WithoutALinkedCarTheStartUpStopsAtTheFirstRead) {
  CarWorld w;
  CapturingLogSink log;
  // Built without StartCar, which would link the car. The UnlikeDefaults rig makes visible how far
  // the start-up got: the boost changes from 99 to 17, but "aro" stays at 0.7.
  Carro& c = testing::BuildFullCar(w.world(), Resource, UnlikeDefaults());
  w.world().Step(0);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(c.rodas.flAnimator) << "steps 1 to 4 ran";
  EXPECT_EQ(c.rodas.flAnimator->GetFloat("aro"), 0.7f) << "nothing stored was applied";
  EXPECT_EQ(c.carro.rigCarScript->BoostConsumption(), 17.0f) << "the first boost write happened";
  int entries = 0;
  w.prefs().ForEach("", [&](const std::string&, const PrefValue&) { ++entries; });
  EXPECT_EQ(entries, 0) << "the store was not touched";
  // The failed read ends the loading, not the timer: the controllers still go off after ten
  // seconds.
  w.world().Run(11, 2);
  EXPECT_TRUE(NoneEnabled(c)) << "the shutdown was still scheduled";
}

}  // namespace
}  // namespace slammed

namespace slammed {
namespace {

// Stored values no control could have produced, per key family: each loads as its default with
// one warning, and the scene shows the default.
TEST(CarroInit, StoredValuesOutsideTheirControlsLoadAsTheDefaultsWithOneWarningEach) {
  // 3.4e38 is finite, so a test for infinity or NaN alone would let it through; only a range check
  // stops it. NaN is the opposite case: it compares false with both limits, so a check for "below
  // the minimum or above the maximum" would accept it.
  const float big = 3.4e38f, nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  const int imax = std::numeric_limits<int>::max(), imin = std::numeric_limits<int>::min();
  // Pairs a store key with a reader for the place where its value ends up, be it a field, a wheel
  // of the rig, an animator or the engine sound, and with the default expected there.
  struct FloatKey {
    const char* key;
    std::function<float(const Carro&)> loaded;
    float padrao;
  };
  // The offsets fall back to the resource's 0.1 and 0.2, the other rows to fixed defaults.
  // VolumeRoncoCarro has no car or skin index, so this entry is shared by the cars.
  const FloatKey floats[] = {
      {"TamanhoAroRodaCarro0_0", [](const Carro& c) { return c.rodas.flAnimator->GetFloat("aro"); }, 0},
      {"OffsetRodaDianteira0_0", [](const Carro& c) { return c.rodas.frAnimator->GetFloat("fora"); }, 0.1f},
      {"OffsetRodaTraseira0_0", [](const Carro& c) { return c.rodas.rrAnimator->GetFloat("fora"); }, 0.2f},
      {"TalaRoda_0_0", [](const Carro& c) { return c.rodas.rlAnimator->GetFloat("tala"); }, 0},
      {"FrontSuspensionsDistance_0_0", [](const Carro& c) { return c.rodas.valorSuspensaoFrente; }, 0.4f},
      {"RearSuspensionsDistance_0_0", [](const Carro& c) { return c.carro.rigCarScript->Wheel(3).suspensionDistance; },
       0.4f},
      {"FrontCamber_0_0", [](const Carro& c) { return c.carro.rigCarScript->Wheel(0).camber; }, 0},
      {"RearCamber_0_0", [](const Carro& c) { return c.rodas.valorCambagemTras; }, 0},
      {"CorCarro_Glossines0_0", [](const Carro& c) { return c.carro.corCarro_Glossiness; }, 1},
      {"CorCarro_Metallic0_0", [](const Carro& c) { return c.carro.corCarro_Metallic; }, 0.3f},
      {"CorRoda_Glossiness0_0", [](const Carro& c) { return c.rodas.corRoda_Glossiness; }, 0},
      {"CorRoda_Metallic0_0", [](const Carro& c) { return c.rodas.corRoda_Metallic; }, 0},
      {"alfa_0_0", [](const Carro& c) { return c.carro.corVidro.a; }, 0.5f},
      {"VolumeRoncoCarro",
       [](const Carro& c) { return c.ronco.roncos->Child(1).GetComponent<EngineSynth>()->MasterVolume(); }, 0.405f},
  };
  for (float bad : {big, -big, nan, inf, -inf}) {
    CarWorld w;
    // The bad values are stored together and before the start, so the warning count must equal the
    // number of rows: one for each key, with none hiding another.
    for (const FloatKey& k : floats) w.prefs().SetFloat(k.key, bad);
    CapturingLogSink log;
    Carro& c = w.StartCar(Resource);
    EXPECT_EQ(log.Count(LogLevel::Warning), std::size(floats)) << bad;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << bad;
    for (const FloatKey& k : floats) EXPECT_EQ(k.loaded(c), k.padrao) << k.key << " = " << bad;
  }

  struct IntKey {
    const char* key;
    std::function<int(const Carro&)> loaded;
    int padrao;
  };
  const IntKey ints[] = {
      {"roda_carro0_0", [](const Carro& c) { return c.rodas.rodaSelecionada; }, 2},
      {"TamanhoRoda0_0", [](const Carro& c) { return c.rodas.tamanhoPneu; }, 4},
      {"RoncoCarro0_0", [](const Carro& c) { return c.ronco.roncoSelecionado; }, 1},
      {"TracaoCarro0_0", [](const Carro& c) { return c.carro.numTracao; }, 2},
  };
  for (int bad : {imax, imin}) {
    CarWorld w;
    for (const IntKey& k : ints) w.prefs().SetInt(k.key, bad);
    CapturingLogSink log;
    Carro& c = w.StartCar(Resource);
    EXPECT_EQ(log.Count(LogLevel::Warning), std::size(ints)) << bad;
    for (const IntKey& k : ints) {
      EXPECT_EQ(k.loaded(c), k.padrao) << k.key << " = " << bad;
      // The engine note is only read at start-up, so its bad entry stays in the store; the other
      // three steps store what they applied and so replace theirs. Comparing with a std::string
      // compares the text, not the pointers.
      EXPECT_EQ(w.prefs().GetInt(k.key, -1), k.key == std::string("RoncoCarro0_0") ? bad : k.padrao)
          << "the steps that store write the default back";
    }
    EXPECT_EQ(c.rodas.tamanhoRoda, 1.0f);
  }

  // A colour with a channel that is no number in 0..1 is the slot's default.
  CarWorld w;
  // One bad channel rejects the whole colour and gives one warning, not one per channel. The neon
  // entry has a valid red of 0, yet the loaded colour is the full default.
  PackedColorCodec::Write(w.prefs(), "corCarro0_0", Color{nan, 0, 0, 1});
  PackedColorCodec::Write(w.prefs(), "CorNeonCarro0_0", Color{0, big, 0, 1});
  CapturingLogSink log;
  Carro& c = w.StartCar(Resource);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(c.carro.corCarro, w.save().corCarroPadrao);
  EXPECT_EQ(c.neonCarro.corNeon, w.save().corLedPadrao);
}

}  // namespace
}  // namespace slammed
