// Save controller: keys, kinds, defaults, the linked car and the no-car failure, as the store sees them.
#include "persistence/save_controller.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "car/carro.h"
#include "car/test_car.h"
#include "persistence/packed_color_codec.h"
#include "persistence/recording_pref_store.h"
#include "persistence/types.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"

namespace slammed {
namespace {

using testing::BuildTestCar;
using testing::RecordingPrefStore;

// What a getter returns, for tables.
using Value = std::variant<std::int32_t, float, bool, Color>;

// Runs a real SaveController in a small world over a call-counting store, so tests can compare
// what the controller returns with the exact entries it leaves behind. No car is linked at first:
// a test that uses per-car entries assigns save_->carro itself, and the tests about a missing car
// rely on that starting state. The fixture runs no frame, so start-up code has not run until a
// test steps the world.
class SaveControllerTest : public ::testing::Test {
 protected:
  SaveControllerTest() {
    auto store = std::make_unique<RecordingPrefStore>();
    // Taken before the store moves into the world, which owns it from then on.
    store_ = store.get();
    world_ = std::make_unique<World>(std::move(store));
    world_->CreateScene("Menu");
    save_ = &world_->CreateObject("SaveController").AddComponent<SaveController>();
  }

  // A car with authored record defaults that differ from every fixed default.
  Carro& MakeCar(int idCarro, int numSkin, int base = 0) {
    // The callback fills in the authored values while the car is being built. base shifts the
    // default-related ones, so two cars can be told apart: with base 10, rodaPadrao is 13 and
    // posRodaTrasInit is -10.25.
    return BuildTestCar(*world_, [&](Carro& c) {
      c.carro.idCarro = idCarro;
      c.carroSkin.numSkin = numSkin;
      c.rodas.rodaPadrao = 3 + base;
      c.ronco.roncoInicial = 2 + base;
      c.rodas.tamanhoPneu = 5 + base;
      c.carro.numTracao = 2 + base;
      c.rodas.posRodaFrenteInit = 0.125f + base;
      c.rodas.posRodaTrasInit = -0.25f - base;
    });
  }

  // Collects the keys first and deletes them after the walk, because removing entries while
  // ForEach is still going through them could break the iteration. DeleteKey is not counted by the
  // recording store.
  void ClearStore() {
    std::vector<std::string> keys;
    store_->ForEach("", [&](const std::string& k, const PrefValue&) { keys.push_back(k); });
    for (auto& k : keys) store_->DeleteKey(k);
  }

  std::unique_ptr<World> world_;
  RecordingPrefStore* store_ = nullptr;
  SaveController* save_ = nullptr;
};

TEST_F(SaveControllerTest, EveryEntryHasItsKeyKindAndEncodingAndReadsBack) {
  // Car 7 with skin 1: the two numbers differ, so a key ending in 7_1 shows which is the car and
  // which is the skin.
  save_->carro = &MakeCar(7, 1);
  // One row writes through a setter, names the single entry that must appear, and reads it back
  // through the matching getter.
  struct Case {
    const char* what;
    std::function<void(SaveController&)> write;
    std::string key;
    // Holds the kind as well as the value, so the integer 1 and the float 1.0 do not pass for each
    // other.
    PrefValue stored;
    std::function<Value(SaveController&)> read;
    Value readBack;
  };
  // Components that a float represents exactly and that match none of the colour defaults, so a
  // default cannot pass for the saved tint.
  const Color tint{0.25f, 0.5f, 0.75f, 0.5f};
  // Takes the codec's own output as the expected text. The red and white rows below use literal
  // text instead, so the encoding is also checked independently.
  const std::string tintText = PackedColorCodec::Encode(tint);
  const SaveController& s = *save_;
  // References to the controller's own code tables: rows name a code by its field and do not
  // repeat its number.
  const Peca& p = s.pecaCarro;
  const CoresPeca& c = s.coresPeca;
  const CoresSom& m = s.coresSom;
  // Keys are spelled out because they follow no single pattern: somPortaMala is saved under
  // "som_carro", some prefixes end in an underscore, and upper case varies. Values already on a
  // device are found only under these exact strings, so changing a key in the controller would
  // make its saved values read as absent.
  const std::vector<Case> cases = {
      // Whole-number parts.
      {"roda", [&](auto& x) { x.SetPeca(7, p.roda, 9); }, "roda_carro7_1", 9, [&](auto& x) { return x.GetPeca(7, p.roda); }, 9},
      {"somPortaMala", [&](auto& x) { x.SetPeca(7, p.somPortaMala, 4); }, "som_carro7_1", 4,
       [&](auto& x) { return x.GetPeca(7, p.somPortaMala); }, 4},
      {"forroPortaFrente", [&](auto& x) { x.SetPeca(7, p.forroPortaFrente, 4); }, "somPortaFrente_carro7_1", 4,
       [&](auto& x) { return x.GetPeca(7, p.forroPortaFrente); }, 4},
      {"forroPortaTras", [&](auto& x) { x.SetPeca(7, p.forroPortaTras, 4); }, "somPortaTras_carro7_1", 4,
       [&](auto& x) { return x.GetPeca(7, p.forroPortaTras); }, 4},
      {"ronco", [&](auto& x) { x.SetPeca(7, p.ronco, 6); }, "RoncoCarro7_1", 6, [&](auto& x) { return x.GetPeca(7, p.ronco); }, 6},
      {"tamanhoRoda", [&](auto& x) { x.SetPeca(7, p.tamanhoRoda, 12); }, "TamanhoRoda7_1", 12,
       [&](auto& x) { return x.GetPeca(7, p.tamanhoRoda); }, 12},
      {"tracao", [&](auto& x) { x.SetPeca(7, p.tracao, 3); }, "TracaoCarro7_1", 3, [&](auto& x) { return x.GetPeca(7, p.tracao); }, 3},
      // Saved booleans.
      {"neon", [&](auto& x) { x.SetPecaBoll(7, p.neon, true); }, "Neoncarro7_1", 1,
       [&](auto& x) { return x.GetPecaBool(7, p.neon); }, true},
      {"ledSom", [&](auto& x) { x.SetPecaBoll(7, p.ledSom, true); }, "LedSomcarro7_1", 1,
       [&](auto& x) { return x.GetPecaBool(7, p.ledSom); }, true},
      {"turbo off", [&](auto& x) { x.SetPecaBoll(7, p.turbo, false); }, "TurboCarro7_1", 0,
       [&](auto& x) { return x.GetPecaBool(7, p.turbo); }, false},
      // Floats, stored unchanged.
      {"tamanhoAro", [&](auto& x) { x.SetPecaFloat(7, p.tamanhoAro, 17.5f); }, "TamanhoAroRodaCarro7_1", 17.5f,
       [&](auto& x) { return x.GetPecaFloat(7, p.tamanhoAro); }, 17.5f},
      {"offSetRoda_Dianteira", [&](auto& x) { x.SetPecaFloat(7, p.offSetRoda_Dianteira, -0.3f); }, "OffsetRodaDianteira7_1",
       -0.3f, [&](auto& x) { return x.GetPecaFloat(7, p.offSetRoda_Dianteira); }, -0.3f},
      {"offSetRoda_Traseira", [&](auto& x) { x.SetPecaFloat(7, p.offSetRoda_Traseira, 0.3f); }, "OffsetRodaTraseira7_1",
       0.3f, [&](auto& x) { return x.GetPecaFloat(7, p.offSetRoda_Traseira); }, 0.3f},
      {"suspensaoFrente", [&](auto& x) { x.SetPecaFloat(7, p.suspensaoFrente, 0.0f); }, "FrontSuspensionsDistance_7_1",
       0.0f, [&](auto& x) { return x.GetPecaFloat(7, p.suspensaoFrente); }, 0.0f},
      {"suspensaoTras", [&](auto& x) { x.SetPecaFloat(7, p.suspensaoTras, 99.0f); }, "RearSuspensionsDistance_7_1", 99.0f,
       [&](auto& x) { return x.GetPecaFloat(7, p.suspensaoTras); }, 99.0f},
      {"cambagemFrente", [&](auto& x) { x.SetPecaFloat(7, p.cambagemFrente, -12.5f); }, "FrontCamber_7_1", -12.5f,
       [&](auto& x) { return x.GetPecaFloat(7, p.cambagemFrente); }, -12.5f},
      {"cambagemTras", [&](auto& x) { x.SetPecaFloat(7, p.cambagemTras, 4.0f); }, "RearCamber_7_1", 4.0f,
       [&](auto& x) { return x.GetPecaFloat(7, p.cambagemTras); }, 4.0f},
      {"talaRoda", [&](auto& x) { x.SetPecaFloat(7, p.talaRoda, 0.3f); }, "TalaRoda_7_1", 0.3f,
       [&](auto& x) { return x.GetPecaFloat(7, p.talaRoda); }, 0.3f},
      // Packed colours.
      {"corCarro", [&](auto& x) { x.SetCor(7, c.carro, Color::Red()); }, "corCarro7_1", "AAAAgD8AAAAAAAAAAAAAgD8=",
       [&](auto& x) { return x.GetCor(7, c.carro); }, Color::Red()},
      {"corRoda", [&](auto& x) { x.SetCor(7, c.roda, Color::White()); }, "corRoda7_1", "AAAAgD8AAIA/AACAPwAAgD8=",
       [&](auto& x) { return x.GetCor(7, c.roda); }, Color::White()},
      {"corVidro", [&](auto& x) { x.SetCor(7, c.vidro, tint); }, "corVidro7_1", tintText,
       [&](auto& x) { return x.GetCor(7, c.vidro); }, tint},
      {"corFarol", [&](auto& x) { x.SetCor(7, c.farol, tint); }, "corFarol7_1", tintText,
       [&](auto& x) { return x.GetCor(7, c.farol); }, tint},
      {"CorLedSomCarro", [&](auto& x) { x.SetCor(7, c.ledSom, tint); }, "CorLedSomCarro7_1", tintText,
       [&](auto& x) { return x.GetCor(7, c.ledSom); }, tint},
      {"CorNeonCarro", [&](auto& x) { x.SetCor(7, c.neon, tint); }, "CorNeonCarro7_1", tintText,
       [&](auto& x) { return x.GetCor(7, c.neon); }, tint},
      // Glass tint strength, finish, sound-system textures.
      {"alfa_", [&](auto& x) { x.SetAlfaVidro(7, 0.75f); }, "alfa_7_1", 0.75f, [&](auto& x) { return x.GetAlfaVidro(7); }, 0.75f},
      {"CorCarro_Metallic", [&](auto& x) { x.SetMetalic(7, c.carro, 0.5f); }, "CorCarro_Metallic7_1", 0.5f,
       [&](auto& x) { return x.GetMetalic(7, c.carro); }, 0.5f},
      {"CorRoda_Metallic", [&](auto& x) { x.SetMetalic(7, c.roda, 0.5f); }, "CorRoda_Metallic7_1", 0.5f,
       [&](auto& x) { return x.GetMetalic(7, c.roda); }, 0.5f},
      {"CorCarro_Glossines", [&](auto& x) { x.SetSmoothnes(7, c.carro, 0.5f); }, "CorCarro_Glossines7_1", 0.5f,
       [&](auto& x) { return x.GetSmoothnes(7, c.carro); }, 0.5f},
      {"CorRoda_Glossiness", [&](auto& x) { x.SetSmoothnes(7, c.roda, 0.5f); }, "CorRoda_Glossiness7_1", 0.5f,
       [&](auto& x) { return x.GetSmoothnes(7, c.roda); }, 0.5f},
      {"TexturaCaixaSomCarro", [&](auto& x) { x.SetTexturaSom(7, m.corCaixa, 1); }, "TexturaCaixaSomCarro7_1", 1,
       [&](auto& x) { return x.GetTexturaSom(7, m.corCaixa); }, 1},
      {"TexturaCornetaSomCarro", [&](auto& x) { x.SetTexturaSom(7, m.corCorneta, 1); }, "TexturaCornetaSomCarro7_1", 1,
       [&](auto& x) { return x.GetTexturaSom(7, m.corCorneta); }, 1},
      {"TexturaTwisterSomCarro", [&](auto& x) { x.SetTexturaSom(7, m.corTwister, 1); }, "TexturaTwisterSomCarro7_1", 1,
       [&](auto& x) { return x.GetTexturaSom(7, m.corTwister); }, 1},
      {"TexturaAltoFalanteCarro", [&](auto& x) { x.SetTexturaSom(7, m.AltoFalante, 1); }, "TexturaAltoFalanteCarro7_1", 1,
       [&](auto& x) { return x.GetTexturaSom(7, m.AltoFalante); }, 1},
      // Car choice, unlocks, skins and options: no skin suffix.
      {"carro", [](auto& x) { x.SetCarroEscolhido(4); }, "carro", 4, [](auto& x) { return x.GetCarroEscolhido(); }, 4},
      {"carro_", [](auto& x) { x.SetPrecoCarro(4, 0); }, "carro_4", 0, [](auto& x) { return x.GetPrecoCarro(4); }, 0},
      {"carro__Skin_", [](auto& x) { x.SetPrecoSkinCarro(4, 2, 0); }, "carro_4_Skin_2", 0,
       [](auto& x) { return x.GetPrecoSkinCarro(4, 2); }, 0},
      {"skinCarro", [](auto& x) { x.SetSkinCarro(4, 2); }, "skinCarro4", 2, [](auto& x) { return x.GetSkinCarro(4); }, 2},
      {"ModoGame", [](auto& x) { x.SetModeGame(1); }, "ModoGame", 1, [](auto& x) { return x.GetModeGame(); }, 1},
      {"Qualidade", [](auto& x) { x.SetQualidade(0); }, "Qualidade", 0, [](auto& x) { return x.GetQualidade(); }, 0},
      {"Resolucao", [](auto& x) { x.SetResolucao(1); }, "Resolucao", 1, [](auto& x) { return x.GetResolucao(); }, 1},
      {"TipoControle", [](auto& x) { x.SetControles(3); }, "TipoControle", 3, [](auto& x) { return x.GetControles(); }, 3},
      {"TipoAcelerador", [](auto& x) { x.SetAcelerador(1); }, "TipoAcelerador", 1, [](auto& x) { return x.GetAcelerador(); }, 1},
      {"CambioManual", [](auto& x) { x.SetCambioManual(true); }, "CambioManual", 1,
       [](auto& x) { return x.GetCambioManual(); }, true},
      {"fpsShow", [](auto& x) { x.SetShowFPS(true); }, "fpsShow", 1, [](auto& x) { return x.GetFPSShow(); }, true},
      {"MotionBlur", [](auto& x) { x.SetMotionBlur(true); }, "MotionBlur", 1, [](auto& x) { return x.GetMotionBlur(); }, true},
      {"SomRealista", [](auto& x) { x.SetAltoFalanteRealista(true); }, "SomRealista", 1,
       [](auto& x) { return x.GetAltoFalanteRealista(); }, true},
      {"RetrovisoresRealista", [](auto& x) { x.SetRetrovisoresRealistas(true); }, "RetrovisoresRealista", 1,
       [](auto& x) { return x.GetRetrovisoresRealistas(); }, true},
      {"VolumeRoncoCarro", [](auto& x) { x.SetVolumeRoncoCarro(1.5f); }, "VolumeRoncoCarro", 1.5f,
       [](auto& x) { return x.GetVolumeRoncoCarro(); }, 1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row starts from an empty store, so the size of 1 below proves that its setter wrote
    // that one entry and nothing beside it.
    ClearStore();
    k.write(*save_);
    EXPECT_EQ(store_->Size(), 1u);
    // Read straight from the store, not through the controller; a key misspelled in both setter
    // and getter would still read back correctly and is caught only here.
    EXPECT_EQ(store_->Find(k.key), std::optional<PrefValue>(k.stored)) << "under " << k.key;
    EXPECT_EQ(k.read(*save_), k.readBack);
  }
}

TEST_F(SaveControllerTest, FreshStoreGivesEveryDefaultWithCarDefaultsFromTheLinkedCar) {
  // With base 0 the car supplies 3, 2, 5 and 2 for the whole-number parts and 0.125 and -0.25 for
  // the wheel offsets. The other defaults below are fixed in the controller and do not depend on
  // the car.
  save_->carro = &MakeCar(7, 0);
  const Peca& p = save_->pecaCarro;
  const CoresPeca& c = save_->coresPeca;
  const CoresSom& m = save_->coresSom;
  struct Case {
    const char* what;
    std::function<Value(SaveController&)> read;
    Value expected;
  };
  // Two kinds of default are mixed here: rows that name a car field after the colon follow the
  // linked car, the rest are constants. Prices depend on the index: car 0 and skin 0 default to 0,
  // while car 1 and skin 1 default to 1, so the first of each is unlocked from the start.
  const std::vector<Case> cases = {
      {"roda: the car's rodaPadrao", [&](auto& x) { return x.GetPeca(7, p.roda); }, 3},
      {"somPortaMala", [&](auto& x) { return x.GetPeca(7, p.somPortaMala); }, 0},
      {"forroPortaFrente", [&](auto& x) { return x.GetPeca(7, p.forroPortaFrente); }, 0},
      {"forroPortaTras", [&](auto& x) { return x.GetPeca(7, p.forroPortaTras); }, 0},
      {"ronco: roncoInicial", [&](auto& x) { return x.GetPeca(7, p.ronco); }, 2},
      {"tamanhoRoda: tamanhoPneu", [&](auto& x) { return x.GetPeca(7, p.tamanhoRoda); }, 5},
      {"tracao: numTracao", [&](auto& x) { return x.GetPeca(7, p.tracao); }, 2},
      {"neon", [&](auto& x) { return x.GetPecaBool(7, p.neon); }, false},
      {"ledSom", [&](auto& x) { return x.GetPecaBool(7, p.ledSom); }, false},
      {"turbo", [&](auto& x) { return x.GetPecaBool(7, p.turbo); }, false},
      {"tamanhoAro", [&](auto& x) { return x.GetPecaFloat(7, p.tamanhoAro); }, 0.0f},
      {"offSetRoda_Dianteira: posRodaFrenteInit", [&](auto& x) { return x.GetPecaFloat(7, p.offSetRoda_Dianteira); }, 0.125f},
      {"offSetRoda_Traseira: posRodaTrasInit", [&](auto& x) { return x.GetPecaFloat(7, p.offSetRoda_Traseira); }, -0.25f},
      {"suspensaoFrente", [&](auto& x) { return x.GetPecaFloat(7, p.suspensaoFrente); }, 0.4f},
      {"suspensaoTras", [&](auto& x) { return x.GetPecaFloat(7, p.suspensaoTras); }, 0.4f},
      {"cambagemFrente", [&](auto& x) { return x.GetPecaFloat(7, p.cambagemFrente); }, 0.0f},
      {"cambagemTras", [&](auto& x) { return x.GetPecaFloat(7, p.cambagemTras); }, 0.0f},
      {"talaRoda", [&](auto& x) { return x.GetPecaFloat(7, p.talaRoda); }, 0.0f},
      {"corCarro", [&](auto& x) { return x.GetCor(7, c.carro); }, Color{1, 0, 0, 1}},
      {"corRoda", [&](auto& x) { return x.GetCor(7, c.roda); }, Color{1, 1, 1, 1}},
      {"corVidro", [&](auto& x) { return x.GetCor(7, c.vidro); }, Color{0, 0, 0, 1}},
      {"corFarol", [&](auto& x) { return x.GetCor(7, c.farol); }, Color{1, 1, 1, 1}},
      {"CorLedSomCarro", [&](auto& x) { return x.GetCor(7, c.ledSom); }, Color{1, 0, 0, 1}},
      {"CorNeonCarro", [&](auto& x) { return x.GetCor(7, c.neon); }, Color{1, 0, 0, 1}},
      {"alfa_", [&](auto& x) { return x.GetAlfaVidro(7); }, 0.5f},
      {"metalness carro", [&](auto& x) { return x.GetMetalic(7, c.carro); }, 0.3f},
      {"metalness roda", [&](auto& x) { return x.GetMetalic(7, c.roda); }, 0.0f},
      {"smoothness carro", [&](auto& x) { return x.GetSmoothnes(7, c.carro); }, 1.0f},
      {"smoothness roda", [&](auto& x) { return x.GetSmoothnes(7, c.roda); }, 0.0f},
      {"corCaixa", [&](auto& x) { return x.GetTexturaSom(7, m.corCaixa); }, 5},
      {"corCorneta", [&](auto& x) { return x.GetTexturaSom(7, m.corCorneta); }, 4},
      {"corTwister", [&](auto& x) { return x.GetTexturaSom(7, m.corTwister); }, 3},
      {"AltoFalante", [&](auto& x) { return x.GetTexturaSom(7, m.AltoFalante); }, 0},
      {"ModoGame", [](auto& x) { return x.GetModeGame(); }, 0},
      {"carro", [](auto& x) { return x.GetCarroEscolhido(); }, 0},
      {"price of car 0", [](auto& x) { return x.GetPrecoCarro(0); }, 0},
      {"price of car 1", [](auto& x) { return x.GetPrecoCarro(1); }, 1},
      {"price of skin 0 of car 3", [](auto& x) { return x.GetPrecoSkinCarro(3, 0); }, 0},
      {"price of skin 1 of car 3", [](auto& x) { return x.GetPrecoSkinCarro(3, 1); }, 1},
      {"skin of car 3", [](auto& x) { return x.GetSkinCarro(3); }, 0},
      {"Qualidade", [](auto& x) { return x.GetQualidade(); }, 3},
      {"Resolucao", [](auto& x) { return x.GetResolucao(); }, 3},
      {"TipoControle", [](auto& x) { return x.GetControles(); }, 0},
      {"TipoAcelerador", [](auto& x) { return x.GetAcelerador(); }, 0},
      {"CambioManual", [](auto& x) { return x.GetCambioManual(); }, false},
      {"fpsShow", [](auto& x) { return x.GetFPSShow(); }, false},
      {"MotionBlur", [](auto& x) { return x.GetMotionBlur(); }, false},
      {"SomRealista", [](auto& x) { return x.GetAltoFalanteRealista(); }, false},
      {"RetrovisoresRealista", [](auto& x) { return x.GetRetrovisoresRealistas(); }, false},
      {"VolumeRoncoCarro", [](auto& x) { return x.GetVolumeRoncoCarro(); }, 0.405f},
  };
  // The store is not cleared between rows, since none may add anything to it. A getter that saved
  // its default would show in the size check after the loop.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(k.read(*save_), k.expected);
  }
  // The float32 nearest 0.405, bit for bit.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(save_->GetVolumeRoncoCarro()), 0x3ECF5C29u);
  EXPECT_EQ(store_->Size(), 0u) << "reads write nothing";
}

TEST_F(SaveControllerTest, WheelModelAndRimWidthShareCodeZeroButNotTheirEntries) {
  save_->carro = &MakeCar(5, 0);
  // The two codes are both 0, so the number alone does not identify the part. The method does:
  // SetPeca looks among the whole-number parts and SetPecaFloat among the float parts.
  save_->SetPeca(5, save_->pecaCarro.roda, 2);
  save_->SetPecaFloat(5, save_->pecaCarro.talaRoda, 0.3f);
  // Two entries, not one, so the second write did not replace the first.
  EXPECT_EQ(store_->Size(), 2u);
  EXPECT_EQ(store_->Find("roda_carro5_0"), std::optional<PrefValue>(std::int32_t{2}));
  EXPECT_EQ(store_->Find("TalaRoda_5_0"), std::optional<PrefValue>(0.3f));
  EXPECT_EQ(save_->GetPeca(5, save_->pecaCarro.roda), 2);
  EXPECT_EQ(save_->GetPecaFloat(5, save_->pecaCarro.talaRoda), 0.3f);
}

TEST_F(SaveControllerTest, SkinAndDefaultsComeFromTheLinkedCarAtTheMomentOfTheCall) {
  // Car 3 wears skin 2 and has the plain defaults; car 4 wears skin 0 and has defaults shifted by
  // 10. Every result below can thus be traced to one of them.
  Carro& a = MakeCar(3, 2);
  Carro& b = MakeCar(4, 0, 10);
  save_->carro = &a;

  // Car 4's entry, but the skin piece is the linked car's.
  save_->SetPeca(4, save_->pecaCarro.roda, 1);
  // The 4 comes from the argument and the 2 from linked car 3. Car 4's own skin, 0, plays no part,
  // so a caller must link the car it means before saving for it.
  EXPECT_TRUE(store_->HasKey("roda_carro4_2"));
  // The key is the name, the car number, an underscore and the linked car's skin, joined as they
  // stand. A negative number keeps its sign.
  EXPECT_EQ(save_->ChaveCarro("FrontSuspensionsDistance_", 3), "FrontSuspensionsDistance_3_2");
  EXPECT_EQ(save_->ChaveCarro("roda_carro", -12), "roda_carro-12_2");
  // A long name with the longest possible number gives 70 + 11 + 2 = 83 characters, which shows
  // that the key is not cut to a fixed length.
  const std::string longName(70, 'n');
  // Written as a subtraction because 2147483648 does not fit in an int, so the plain literal would
  // have a wider type.
  EXPECT_EQ(save_->ChaveCarro(longName, -2147483647 - 1), longName + "-2147483648_2");

  // Defaults of car 9 (absent everywhere) come from whichever car is linked now.
  EXPECT_EQ(save_->GetPeca(9, save_->pecaCarro.roda), 3);
  save_->carro = &b;
  // The same absent entry now gives 3 + 10 = 13, only because the link changed.
  EXPECT_EQ(save_->GetPeca(9, save_->pecaCarro.roda), 13);
  // Changed after linking: the default is read from the car on each call and is not remembered
  // from the time of linking.
  b.rodas.rodaPadrao = 6;
  EXPECT_EQ(save_->GetPeca(9, save_->pecaCarro.roda), 6);
  // From car b: -0.25 - 10 = -10.25.
  EXPECT_EQ(save_->GetPecaFloat(9, save_->pecaCarro.offSetRoda_Traseira), -10.25f);

  // A skin change hides the other skin's values.
  save_->SetPecaFloat(4, save_->pecaCarro.suspensaoFrente, 0.2f);
  b.carroSkin.numSkin = 1;
  EXPECT_EQ(save_->GetPecaFloat(4, save_->pecaCarro.suspensaoFrente), 0.4f);
  b.carroSkin.numSkin = 0;
  EXPECT_EQ(save_->GetPecaFloat(4, save_->pecaCarro.suspensaoFrente), 0.2f);
}

TEST_F(SaveControllerTest, PerCarCallsWithoutALinkedCarFailBeforeTouchingTheStore) {
  // Code that catches GameError therefore catches this error as well.
  static_assert(std::is_base_of_v<GameError, NoCarLinkedError>);
  SaveController& s = *save_;
  const Peca& p = s.pecaCarro;
  // Each per-car setter and getter appears once, with a code its family knows. An unknown code
  // would be ignored without an error, so it could not show the failure tested here.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"SetPeca", [&] { s.SetPeca(0, p.roda, 1); }},
      {"GetPeca", [&] { s.GetPeca(0, p.tracao); }},
      {"SetPecaBoll", [&] { s.SetPecaBoll(0, p.neon, true); }},
      {"GetPecaBool", [&] { s.GetPecaBool(0, p.turbo); }},
      {"SetPecaFloat", [&] { s.SetPecaFloat(0, p.talaRoda, 1); }},
      {"GetPecaFloat", [&] { s.GetPecaFloat(0, p.suspensaoFrente); }},
      {"SetCor", [&] { s.SetCor(0, s.coresPeca.carro, Color::Red()); }},
      {"GetCor", [&] { s.GetCor(0, s.coresPeca.vidro); }},
      {"SetAlfaVidro", [&] { s.SetAlfaVidro(0, 1); }},
      {"GetAlfaVidro", [&] { s.GetAlfaVidro(0); }},
      {"SetMetalic", [&] { s.SetMetalic(0, s.coresPeca.roda, 1); }},
      {"GetMetalic", [&] { s.GetMetalic(0, s.coresPeca.carro); }},
      {"SetSmoothnes", [&] { s.SetSmoothnes(0, s.coresPeca.carro, 1); }},
      {"GetSmoothnes", [&] { s.GetSmoothnes(0, s.coresPeca.roda); }},
      {"SetTexturaSom", [&] { s.SetTexturaSom(0, s.coresSom.corCaixa, 1); }},
      {"GetTexturaSom", [&] { s.GetTexturaSom(0, s.coresSom.AltoFalante); }},
  };
  // Used for both ways of having no car, so the two states are held to the same rule.
  auto expectAllFail = [&](const char* when) {
    for (auto& [name, call] : calls) {
      SCOPED_TRACE(std::string(name) + ", " + when);
      // Reset before every call, so the zero checked afterwards belongs to that call alone and
      // shows that the car is looked up before the store is read or written.
      store_->calls = 0;
      EXPECT_THROW(call(), NoCarLinkedError);
      EXPECT_EQ(store_->calls, 0u);
    }
    EXPECT_EQ(store_->Size(), 0u);
  };
  expectAllFail("never linked");

  // A linked car that was destroyed counts as none.
  Carro& gone = MakeCar(1, 0);
  // The link is never reset by the test. The controller itself has to notice that the car it
  // points to is gone.
  s.carro = &gone;
  world_->Destroy(gone.gameObject());
  // The checks follow a full frame, once the destruction has been carried out. The reference gone
  // must not be used after this.
  world_->Step(1.0 / 60);
  expectAllFail("linked car destroyed");

  // The caller's operation ends there; the world's boundary logs the error once.
  CapturingLogSink log;
  bool reachedAfter = false;
  // Guard runs the callback, turns the thrown error into a false result and logs it, so the
  // exception does not reach the test.
  EXPECT_FALSE(world_->Guard("slider", [&] {
    s.SetPecaFloat(0, p.suspensaoFrente, 0.2f);
    // Not reached: the exception leaves the callback at the call above, so nothing after a failed
    // save is executed.
    reachedAfter = true;
  }));
  EXPECT_FALSE(reachedAfter);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  // The game mode needs no car.
  EXPECT_EQ(s.GetModeGame(), 0);
  s.SetModeGame(1);
  EXPECT_EQ(s.GetModeGame(), 1);
}

TEST_F(SaveControllerTest, CodesOfNoFamilyMemberAreIgnoredWithoutReadingOrNeedingACar) {
  // The fixture has linked no car, so returning normally, where a valid code would throw
  // NoCarLinkedError, proves that the code is checked before the car.
  SaveController& s = *save_;
  // From here on even a single counted read or write makes the final check fail.
  store_->calls = 0;
  s.SetPeca(0, 99, 7);
  s.SetPeca(0, s.pecaCarro.neon, 7);  // a member of another family
  s.SetPecaBoll(0, s.pecaCarro.roda, true);
  s.SetPecaFloat(0, s.pecaCarro.tracao, 1);
  s.SetCor(0, 9, Color::Red());
  // A valid colour code is not enough: glass has a colour entry but no metalness, so this is
  // ignored like an unknown number.
  s.SetMetalic(0, s.coresPeca.vidro, 1);
  s.SetSmoothnes(0, 9, 1);
  s.SetTexturaSom(0, 4, 1);
  // An unknown code yields a neutral value for the kind: 0, false, 0.0 or white. These are not the
  // part defaults, some of which come from the car and would need one.
  EXPECT_EQ(s.GetPeca(0, 99), 0);
  EXPECT_EQ(s.GetPeca(0, s.pecaCarro.suspensaoFrente), 0);
  EXPECT_FALSE(s.GetPecaBool(0, s.pecaCarro.tracao));
  EXPECT_EQ(s.GetPecaFloat(0, s.pecaCarro.tracao), 0.0f);
  EXPECT_EQ(s.GetCor(0, 9), Color::White());
  EXPECT_EQ(s.GetMetalic(0, s.coresPeca.neon), 0.0f);
  EXPECT_EQ(s.GetSmoothnes(0, -1), 0.0f);
  EXPECT_EQ(s.GetTexturaSom(0, 4), 0);
  EXPECT_EQ(store_->calls, 0u);
}

TEST_F(SaveControllerTest, SavedBooleanIsTrueOnlyForTheInteger1) {
  save_->carro = &MakeCar(2, 0);
  // Written straight to the store, since the boolean setters save only 0 or 1. A 2 reads as false:
  // the test is for exactly 1, not for any non-zero number.
  store_->SetInt("Neoncarro2_0", 2);
  store_->SetInt("fpsShow", 2);
  store_->SetFloat("MotionBlur", 1.0f);  // another kind reads as absent
  EXPECT_FALSE(save_->GetPecaBool(2, save_->pecaCarro.neon));
  EXPECT_FALSE(save_->GetFPSShow());
  EXPECT_FALSE(save_->GetMotionBlur());
  // The same entry changed to 1 reads as true, so the earlier false came from the value and not
  // from a wrong key.
  store_->SetInt("Neoncarro2_0", 1);
  EXPECT_TRUE(save_->GetPecaBool(2, save_->pecaCarro.neon));
}

TEST_F(SaveControllerTest, UnlockingACarLeavesItsSkinsLockedAndSkinChoiceTouchesNoTuning) {
  // Price 0 marks car 5 as unlocked. No car is linked here, so prices and skin choice work without
  // one.
  save_->SetPrecoCarro(5, 0);
  EXPECT_EQ(save_->GetPrecoCarro(5), 0);
  EXPECT_TRUE(store_->HasKey("carro_5"));
  // Skin prices have their own key, "carro_5_Skin_1", which is still absent, so the default of 1
  // applies and the skin stays locked.
  EXPECT_EQ(save_->GetPrecoSkinCarro(5, 1), 1);
  save_->SetSkinCarro(2, 1);
  EXPECT_EQ(save_->GetSkinCarro(2), 1);
  // Just "carro_5" and "skinCarro2": neither call created entries for parts or colours.
  EXPECT_EQ(store_->Size(), 2u);
}

TEST_F(SaveControllerTest, StartLoadsTheGameModeAndInstanceFindsTheSceneController) {
  // Placed before the first frame, because the mode is loaded when the controller starts, during
  // the step below.
  store_->SetInt("ModoGame", 1);
  world_->Step(1.0 / 60);
  EXPECT_EQ(save_->_modoGame, 1);
  EXPECT_EQ(SaveController::Instance(), save_);

  world_->Destroy(save_->gameObject());
  world_->Step(1.0 / 60);
  // Once the destroyed controller is gone, Instance() gives null, so callers must be ready for
  // that. save_ must not be used from here on.
  EXPECT_EQ(SaveController::Instance(), nullptr);
  auto& other = world_->CreateObject("Other").AddComponent<SaveController>();
  // Found at once, with no frame in between, so a replacement controller can be used as soon as it
  // has been added.
  EXPECT_EQ(SaveController::Instance(), &other);
}

TEST_F(SaveControllerTest, RegisteredSettingsAndOptionHandlersWorkByName) {
  // Needed before the registry can find the controller's fields and handlers by name. Calling it a
  // second time must neither fail nor disturb what is registered.
  RegisterPersistenceTypes();
  RegisterPersistenceTypes();  // idempotent
  const Registry& r = Registry::Global();
  // SetField takes a resolver to look up object references found in the data; this one starts from
  // the controller's own object.
  ObjectPathResolver resolver(save_->gameObject());
  // The field holds an object with a name, yet the data gives only a string. Setting it through
  // the registry stores that string as the name.
  r.SetField(*save_, "retrovisorRealista", Json("espelho_hd"), resolver);
  EXPECT_EQ(save_->retrovisorRealista.name, "espelho_hd");
  r.Call(*save_, "SetMotionBlur", true);
  r.Call(*save_, "SetVolumeRoncoCarro", 0.75f);
  // The steering-wheel code is passed from the controller's own table. It must be saved as 1, the
  // position that the options screen uses for "volante".
  r.Call(*save_, "SetControles", save_->controles.volante);
  // The typed getters confirm that the calls made by name reached the real setters with their
  // arguments intact.
  EXPECT_TRUE(save_->GetMotionBlur());
  EXPECT_EQ(save_->GetVolumeRoncoCarro(), 0.75f);
  EXPECT_EQ(save_->GetControles(), 1);
}

}  // namespace
}  // namespace slammed
