// Wheels: tyre size, wheel models and the wheel controllers' stance values, including stored values out of range.
#include <gtest/gtest.h>

#include "car/car_fixture.h"
#include "platform/core/log.h"

namespace slammed {
namespace {

using testing::CarWorld;
using testing::FullCarParts;

std::array<GameObject*, 4> Holders(const Carro& c) {
  return {&c.rodas.FL->Child(0), &c.rodas.FR->Child(0), &c.rodas.RL->Child(0), &c.rodas.RR->Child(0)};
}

TEST(CarroRodas, AnUnknownTyreCodeKeepsTheSizeShownAndIsStillStored) {
  CarWorld w;
  Carro& c = w.StartCar();
  c.MudarTamanhoRoda(12);
  c.MudarTamanhoRoda(13);
  EXPECT_EQ(c.rodas.tamanhoPneu, 13);
  EXPECT_EQ(w.prefs().GetInt("TamanhoRoda0_0", -1), 13);
  EXPECT_EQ(c.rodas.tamanhoRoda, 1.5f);
  EXPECT_EQ(c.rodas.tamanhoRodaColl, 0.604f);
  for (GameObject* h : Holders(c)) EXPECT_EQ(h->LocalScale(), (Vec3{1.5f, 1.5f, 1.5f}));
  for (const PhysicsWheel& wh : c.carro.rigCarScript->Wheels()) EXPECT_EQ(wh.radius, 0.604f);

  // Stored and read at a car's first start-up, it is the resource's code instead: record, holders
  // and physics wheels agree, one warning says so, and the store is mended.
  CarWorld fresh;
  fresh.prefs().SetInt("TamanhoRoda0_0", 13);
  CapturingLogSink log;
  FullCarParts parts;
  parts.rig.wheels[0].radius = 0.35f;
  Carro& f = fresh.StartCar([](Carro& r) { r.rodas.tamanhoPneu = 2; }, parts);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(log.CountContaining("rodas.tamanhoPneu"), 1u);
  EXPECT_EQ(f.rodas.tamanhoPneu, 2);
  EXPECT_EQ(f.rodas.tamanhoRoda, 0.9f);
  EXPECT_EQ(f.rodas.tamanhoRodaColl, 0.3614303f);
  for (GameObject* h : Holders(f)) EXPECT_EQ(h->LocalScale(), (Vec3{0.9f, 0.9f, 0.9f}));
  for (const PhysicsWheel& wh : f.carro.rigCarScript->Wheels()) EXPECT_EQ(wh.radius, 0.3614303f);
  EXPECT_EQ(fresh.prefs().GetInt("TamanhoRoda0_0", -1), 2);
}

TEST(CarroRodas, AWheelModelHidesModelsZeroToQtdAndNeverTheHoldersLastChild) {
  CarWorld w;
  Carro& c = w.StartCar();  // five models and the extra child: six children
  ASSERT_EQ(c.rodas.qtdRodasCarro, 4);
  for (GameObject* h : Holders(c)) h->Child(5).SetActive(false);  // so a stray show would be seen
  c.MudarRodaCarro(3);
  for (GameObject* h : Holders(c)) {
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(h->Child(i).ActiveSelf(), i == 3) << h->Path() << " " << i;
    EXPECT_FALSE(h->Child(5).ActiveSelf());
  }
  EXPECT_EQ(w.prefs().GetInt("roda_carro0_0", -1), 3);
  // Choosing the visible model again keeps the same renderers.
  auto before = c.rodas.skineedMeshRendererRodas;
  c.MudarRodaCarro(3);
  EXPECT_EQ(c.rodas.skineedMeshRendererRodas, before);
  EXPECT_EQ(before[1].get(), Holders(c)[1]->Child(3).GetComponent<SkinnedMeshRenderer>());
  // Without a following wheel paint the new model keeps its authored paint.
  c.rodas.corRoda = Color{0, 1, 0, 1};
  c.MudarRodaCarro(1);
  EXPECT_EQ(c.rodas.skineedMeshRendererRodas[0]->Materials()[1]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(CarroRodas, AStoredIndexPastTheModelsShowsTheStandardModelAloneAndTheStartUpGoesOn) {
  for (int bad : {5, 9, -1}) {  // 5 is the holder's extra last child, not a model
    CarWorld w;
    w.prefs().SetInt("roda_carro0_0", bad);
    CapturingLogSink log;
    Carro& c = w.StartCar([](Carro& r) {
      r.rodas.rodaPadrao = 1;
      r.carro.numTracao = 3;
      r.ronco.roncoInicial = 2;
    });
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << bad;
    EXPECT_EQ(log.CountContaining("rodas.rodaSelecionada " + std::to_string(bad)), 1u) << bad;
    // Exactly one model shows, the resource's standard one, and that is what is stored now.
    EXPECT_EQ(c.rodas.rodaSelecionada, 1);
    for (GameObject* h : Holders(c))
      for (int i = 0; i <= c.rodas.qtdRodasCarro; ++i) EXPECT_EQ(h->Child(i).ActiveSelf(), i == 1) << bad << " " << i;
    EXPECT_EQ(w.prefs().GetInt("roda_carro0_0", -9), 1);
    // The steps after it still ran.
    EXPECT_EQ(c.carro.rigCarScript->GetDriveWheels(), DriveWheels::All) << bad;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.ronco.roncos->Child(i).ActiveSelf(), i == 2) << bad;
  }
  // Called from the workshop the index ends the operation with the store already written.
  CarWorld w;
  Carro& c = w.StartCar();
  EXPECT_THROW(c.MudarRodaCarro(6), IndexOutOfRangeError);
  EXPECT_EQ(c.rodas.rodaSelecionada, 6);
  for (GameObject* h : Holders(c)) EXPECT_EQ(h->Child(0).ActiveSelf(), true);
}

TEST(CarroRodas, StanceValuesReachTheirWheelsOnly) {
  CarWorld w;
  Carro& c = w.StartCar();
  c.PosicaoRodaCarroFrente(0.6f);
  c.PosicaoRodaCarroTras(0.3f);
  c.PosicaoRodaCarroFrente(0.7f);
  c.TamanhoAro(0.8f);
  c.TalaRoda(0.9f);
  EXPECT_EQ(c.rodas.flAnimator->GetFloat("fora"), 0.7f);
  EXPECT_EQ(c.rodas.frAnimator->GetFloat("fora"), 0.7f);
  EXPECT_EQ(c.rodas.rlAnimator->GetFloat("fora"), 0.3f);
  EXPECT_EQ(c.rodas.rrAnimator->GetFloat("fora"), 0.3f);
  for (const Ref<Animator>* a : {&c.rodas.flAnimator, &c.rodas.frAnimator, &c.rodas.rlAnimator, &c.rodas.rrAnimator}) {
    EXPECT_EQ((*a)->GetFloat("aro"), 0.8f);
    EXPECT_EQ((*a)->GetFloat("tala"), 0.9f);
  }
}

}  // namespace
}  // namespace slammed
