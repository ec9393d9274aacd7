// Tests of the opponents' start-up: random looks drawn from the map's palettes and the resource's ranges.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "gameplay/game_controller.h"
#include "gameplay_fixture.h"

namespace slammed::testing {
namespace {

const Color kAzul{0, 0, 1, 1}, kVerde{0, 1, 0, 1}, kBranco{1, 1, 1, 1}, kPreto{0, 0, 0, 1};

class OpponentTest : public GameplayTest {
 protected:
  // A map with the palettes and the player's car linked to the save store; then `n` opponents.
  std::vector<Carro*> CreateOpponents(int n, std::vector<Color> body, std::vector<Color> wheels) {
    AddScene("Corrida", [=](Scene& scene) {
      SaveController& save = AddSaveController(scene);
      save.carro = CarTemplate({.name = "Jogador"})->Build(scene, nullptr).GetComponent<Carro>();
      GameController& gc = scene.CreateObject("GameController").AddComponent<GameController>();
      gc.colorsCars = body;
      gc.colorsWhells = wheels;
    });
    world.LoadScene("Corrida");
    world.Step(1.0 / 60);
    AddCar("Carros/Oponente", {.name = "Oponente", .carroIA = true, .modelosRoda = 4, .roncos = 3,
                               .tamanhoPneu = 6, .numTracao = 3, .neonCarroInstalado = true, .corCarro = kPreto});
    std::vector<Carro*> out;
    for (int i = 0; i < n; ++i) out.push_back(world.Instantiate("Carros/Oponente").GetComponent<Carro>());
    world.Step(1.0 / 60);  // their start-ups
    return out;
  }
};

TEST_F(OpponentTest, DrawsNeverReachTheLastPaletteEntryOrTheHighestModelOrNote) {
  const std::vector<Carro*> cars = CreateOpponents(60, {kAzul, kVerde, kBranco}, {kBranco, kPreto, kAzul});
  std::set<int> ids, rodas, roncos;
  bool corpoVerde = false, corpoAzul = false;
  for (Carro* c : cars) {
    EXPECT_NE(c->carro.corCarro, kBranco);
    corpoAzul |= c->carro.corCarro == kAzul;
    corpoVerde |= c->carro.corCarro == kVerde;
    EXPECT_NE(c->rodas.corRoda, kAzul);
    EXPECT_GE(c->carro.corCarro_Glossiness, 0.3f);
    EXPECT_LE(c->carro.corCarro_Glossiness, 1.0f);
    EXPECT_GE(c->rodas.corRoda_Glossiness, 0.3f);
    EXPECT_EQ(c->rodas.qtdRodasCarro, 3);
    EXPECT_EQ(c->ronco.qtdRoncos, 2);
    rodas.insert(c->rodas.rodaSelecionada);
    roncos.insert(c->ronco.roncoSelecionado);
    ids.insert(c->carro.idCarro);
    EXPECT_GE(c->carro.idCarro, 1000);
    EXPECT_LE(c->carro.idCarro, 1999);

    // Fixed values and what the resource gives.
    const VehicleRig& rig = *c->carro.rigCarScript;
    for (int w = 0; w < kWheelCount; ++w) EXPECT_FLOAT_EQ(rig.Wheel(w).suspensionDistance, 0.4f);
    EXPECT_FLOAT_EQ(rig.BoostConsumption(), 70.0f);
    EXPECT_EQ(rig.GetDriveWheels(), DriveWheels::All);
    EXPECT_FLOAT_EQ(c->rodas.tamanhoRodaColl, 0.441f);
    EXPECT_TRUE(c->neonCarro.neon->Enabled());
    EXPECT_FLOAT_EQ(c->rodas.flAnimator->GetFloat("fora"), 0.1f);
    EXPECT_FLOAT_EQ(c->rodas.rrAnimator->GetFloat("fora"), 0.2f);
    // What is shown follows the draws: the body paint, and only the drawn engine note.
    EXPECT_EQ(c->carro.meshRendererCarro->MaterialAt(0).GetColor(), c->carro.corCarro);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c->ronco.roncos->Child(i).ActiveSelf(), i == c->ronco.roncoSelecionado);
    // The requests store under the opponent's own number, never a player car's.
    EXPECT_EQ(world.Prefs().GetInt("TamanhoRoda" + std::to_string(c->carro.idCarro) + "_0", -1), 6);
  }
  EXPECT_TRUE(corpoAzul && corpoVerde);
  EXPECT_EQ(rodas, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(roncos, (std::set<int>{0, 1}));
  EXPECT_GT(ids.size(), 50u);  // independent draws, not one number for every copy
  // The player's entry keeps the player's tyre size.
  EXPECT_EQ(world.Prefs().GetInt("TamanhoRoda0_0", -1), 4);
}

TEST_F(OpponentTest, AOneEntryPaletteGivesThatEntry) {
  for (Carro* c : CreateOpponents(5, {kVerde}, {kAzul})) {
    EXPECT_EQ(c->carro.corCarro, kVerde);
    EXPECT_EQ(c->rodas.corRoda, kAzul);
  }
}

TEST_F(OpponentTest, TheSameSeedDressesTheSameField) {
  auto looks = [this] {
    std::vector<std::vector<float>> out;
    for (Carro* c : CreateOpponents(4, {kAzul, kVerde, kBranco}, {kBranco, kPreto}))
      out.push_back({static_cast<float>(c->carro.idCarro), c->carro.corCarro.b, c->carro.corCarro_Metallic,
                     c->rodas.flAnimator->GetFloat("aro"), c->rodas.flAnimator->GetFloat("tala"),
                     static_cast<float>(c->rodas.rodaSelecionada), static_cast<float>(c->ronco.roncoSelecionado)});
    return out;
  };
  world.Rng().Seed(7);
  const auto a = looks();
  world.Rng().Seed(7);
  EXPECT_EQ(looks(), a);
}

}  // namespace
}  // namespace slammed::testing
