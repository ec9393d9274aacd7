// Tests of the free-map spawner: which car it creates, where and facing where, and its link to the save store.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "gameplay/spawn_controller.h"
#include "gameplay_fixture.h"
#include "platform/vehicle/chase_camera.h"

namespace slammed::testing {
namespace {

class SpawnControllerTest : public GameplayTest {
 protected:
  SpawnControllerTest() {
    const char* nomes[] = {"Brisa", "Corisco", "Tatu"};
    for (int i = 0; i < 3; ++i) AddCar(std::string("Carros/") + nomes[i], {.name = nomes[i], .idCarro = i});
  }

  // A free map: save controller, spawner (spawn point as given) and, optionally, a car of its own.
  void LoadMap(Quat pontoRotacao = {}, bool carroNaCena = false) {
    AddScene("Mapa", [=](Scene& scene) {
      SaveController& save = AddSaveController(scene);
      GameObject& ponto = scene.CreateObject("SpawnPoint");
      ponto.SetPosition({10, 2, -5});
      ponto.SetRotation(pontoRotacao);
      SpawnController& s = scene.CreateObject("Spawner").AddComponent<SpawnController>();
      s.SpawnPoint = &ponto;
      s.nomeCarros = {"Brisa", "Corisco", "Tatu"};
      // A map that places its own car authors the car's link to the save store.
      if (carroNaCena)
        save.carro = CarTemplate({.name = "CarroDaCena"})->Build(scene, nullptr).GetComponent<Carro>();
    });
    world.LoadScene("Mapa");
    world.Step(1.0 / 60);
  }

  std::vector<Carro*> Cars() const { return world.FindObjectsOfType<Carro>(); }
};

TEST_F(SpawnControllerTest, SavedChoicePicksTheResourceAndLinksTheCarBeforeItsStartUp) {
  struct Case {
    std::optional<int> saved;
    const char* expected;
    int id;
  };
  for (Case c : {Case{2, "Tatu", 2}, Case{std::nullopt, "Brisa", 0}}) {
    SCOPED_TRACE(c.expected);
    if (c.saved) world.Prefs().SetInt("carro", *c.saved);
    else world.Prefs().DeleteKey("carro");
    LoadMap();
    ASSERT_EQ(Cars().size(), 1u);
    Carro& car = *Cars()[0];
    EXPECT_EQ(car.gameObject().Name(), c.expected);
    EXPECT_EQ(SaveController::Instance()->carro.get(), &car);
    // The start-up found the link: it read the store and stored the drive type again.
    EXPECT_EQ(world.Prefs().GetInt("TracaoCarro" + std::to_string(c.id) + "_0", -1), 2);
    EXPECT_FLOAT_EQ(car.rodas.valorSuspensaoFrente, 0.4f);
  }
}

TEST_F(SpawnControllerTest, SavedNumberWithoutANameFallsBackToCarZeroWithOneError) {
  world.Prefs().SetInt("carro", 7);
  LoadMap();
  ASSERT_EQ(Cars().size(), 1u);
  EXPECT_EQ(Cars()[0]->gameObject().Name(), "Brisa");
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_EQ(log.CountContaining("car 7 has no entry in nomeCarros"), 1u);
  log.Clear();
}

TEST_F(SpawnControllerTest, PlacementKeepsOnlyTheHeadingUnnormalised) {
  const Quat giro = Quat::Yaw(90);
  const Quat inclinado = Quat::Yaw(90) * Quat::AxisAngle({1, 0, 0}, 30) * Quat::AxisAngle({0, 0, 1}, 20);
  for (Quat q : {giro, inclinado}) {
    LoadMap(q);
    ASSERT_EQ(Cars().size(), 1u);
    GameObject& car = Cars()[0]->gameObject();
    EXPECT_EQ(car.Position(), (Vec3{10, 2, -5}));
    const Quat r = car.Rotation();
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.y, q.y);
    EXPECT_EQ(r.w, q.w);
  }
  // Turned 90 degrees about the vertical: the car heads along +x.
  EXPECT_NEAR(Quat({0, giro.y, 0, giro.w}).YawDegrees(), 90.0f, 1e-4f);
  // Tilted: the heading part alone, whose length is no longer 1.
  const float norma = std::sqrt(inclinado.y * inclinado.y + inclinado.w * inclinado.w);
  EXPECT_GT(std::fabs(norma - 1.0f), 1e-3f);
}

TEST_F(SpawnControllerTest, ASceneThatHasItsOwnCarSpawnsNothing) {
  world.Prefs().SetInt("carro", 1);
  LoadMap({}, true);
  ASSERT_EQ(Cars().size(), 1u);
  EXPECT_EQ(Cars()[0]->gameObject().Name(), "CarroDaCena");
  EXPECT_EQ(world.FindObjectOfType<SpawnController>()->index, 1);
}

TEST_F(SpawnControllerTest, OtherSlotsUseTheSpawnPointWithTheCameraHeading) {
  LoadMap();
  GameObject& cam = world.CreateObject("Camera");
  cam.AddComponent<ChaseCamera>();
  const Quat cabeca = Quat::Yaw(-45) * Quat::AxisAngle({1, 0, 0}, 10);
  cam.SetRotation(cabeca);
  SpawnController& s = *world.FindObjectOfType<SpawnController>();
  s.Spawn();  // the vehicle registry, which knows the player camera
  s.SpawnTorviVeiculos(3, 2);
  Carro* ultimo = Carro::Instance().get();
  ASSERT_NE(ultimo, nullptr);
  EXPECT_EQ(ultimo->gameObject().Name(), "Tatu");
  EXPECT_EQ(ultimo->gameObject().Position(), (Vec3{10, 2, -5}));
  EXPECT_EQ(ultimo->gameObject().Rotation(), (Quat{0, cabeca.y, 0, cabeca.w}));
  world.Step(1.0 / 60);
}

}  // namespace
}  // namespace slammed::testing
