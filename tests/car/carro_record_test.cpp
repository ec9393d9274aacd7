// The car record: creation steps, opponents' numbers, the current car and the record's content fields.
#include "car/carro.h"
#include "car/carro_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "car/test_car.h"
#include "car/types.h"
#include "persistence/save_controller.h"
#include "platform/core/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

using testing::BuildTestCar;
using testing::TestCarParts;

class CarroRecordTest : public ::testing::Test {
 protected:
  CarroRecordTest() : world_(std::make_unique<MemoryPrefStore>(), WorldSettings{.seed = kSeed}) {
    world_.CreateScene("Mapa");
  }
  static constexpr std::uint64_t kSeed = 77;
  World world_;
};

TEST_F(CarroRecordTest, OpponentsDrawTheirNumbersFromTheWorldsSeededSource) {
  Random expected(kSeed);
  std::vector<int> ids;
  for (int i = 0; i < 50; ++i) {
    Carro& c = BuildTestCar(world_, [](Carro& r) {
      r.carro.carroIA = true;
      r.carro.idCarro = 3;
    });
    EXPECT_EQ(c.carro.idCarro, expected.Range(1000, 1999));
    EXPECT_GE(c.carro.idCarro, 1000);
    EXPECT_LE(c.carro.idCarro, 1999);
    ids.push_back(c.carro.idCarro);
  }
  EXPECT_NE(std::count(ids.begin(), ids.end(), ids[0]), 50) << "opponents draw independent numbers";

  // A player's car keeps its authored number and draws nothing.
  Carro& player = BuildTestCar(world_, [](Carro& r) { r.carro.idCarro = 4; });
  EXPECT_EQ(player.carro.idCarro, 4);
  EXPECT_EQ(world_.Rng().Range(1000, 1999), expected.Range(1000, 1999));
}

TEST_F(CarroRecordTest, CreationMakesTheCarCurrentLinksItsPartsAndHidesTheEngineNotes) {
  auto& save = world_.CreateObject("SaveController").AddComponent<SaveController>();
  Carro& first = BuildTestCar(world_);
  EXPECT_EQ(Carro::Instance().get(), &first);
  Carro& second = BuildTestCar(world_);
  EXPECT_EQ(Carro::Instance().get(), &second) << "the most recently created car is current";

  EXPECT_EQ(second.carro.rigCarScript.get(), second.gameObject().GetComponent<VehicleRig>());
  EXPECT_FALSE(second.ronco.roncos->ActiveSelf()) << "no engine note plays before start-up";
  EXPECT_FALSE(save.carro) << "creation does not link the save controller's car";

  // SetInstance makes its argument current, whatever car it is called on.
  second.SetInstance(&first);
  EXPECT_EQ(Carro::Instance().get(), &first);

  // Never cleared: once the current car is gone the reference reads as empty.
  world_.Destroy(first.gameObject());
  world_.Step(1.0 / 60);
  EXPECT_FALSE(Carro::Instance());
}

TEST_F(CarroRecordTest, CreationStopsAtTheStepWhosePartIsMissing) {
  {
    CapturingLogSink log;
    Carro& noRig = BuildTestCar(world_, {}, TestCarParts{.rig = false});
    EXPECT_EQ(log.CountContaining("has no VehicleRig"), 1u);
    EXPECT_EQ(Carro::Instance().get(), &noRig) << "steps before the failing one ran";
    EXPECT_TRUE(noRig.ronco.roncos->ActiveSelf()) << "steps after it did not";
    EXPECT_THROW(noRig.Awake(), MissingPartError);
  }
  {
    CapturingLogSink log;
    Carro& noNotes = BuildTestCar(world_, {}, TestCarParts{.roncos = false});
    EXPECT_EQ(log.CountContaining("no engine-note parent"), 1u);
    // The line names the car once: the step's description, then the error without its opening.
    const std::string path = "\"" + noNotes.gameObject().Path() + "\"";
    EXPECT_EQ(log.CountContaining(".Awake on " + path + ": no engine-note parent"), 1u)
        << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(log.CountContaining("Carro on " + path), 0u);
    EXPECT_TRUE(noNotes.carro.rigCarScript);
    EXPECT_THROW(noNotes.Awake(), MissingPartError);
  }
}

TEST_F(CarroRecordTest, ContentSetsTheCarResourceFieldsByDottedNames) {
  RegisterCarRecordTypes();
  RegisterCarRecordTypes();  // idempotent
  Carro& car = BuildTestCar(world_);
  GameObject& wheel = car.gameObject().GetScene().CreateObject("FL", &car.gameObject());
  const Registry& r = Registry::Global();
  ObjectPathResolver resolver(car.gameObject());
  r.SetField(car, "rodas.tamanhoPneu", Json(7), resolver);
  r.SetField(car, "rodas.FL", Json("FL"), resolver);
  r.SetField(car, "carro.carroIA", Json(true), resolver);
  r.SetField(car, "carroSkin.skinsTextura", Json::array({"pintura", "policia"}), resolver);
  r.SetField(car, "initCarro.corNeon", Json::array({0, 1, 0, 1}), resolver);
  EXPECT_EQ(car.rodas.tamanhoPneu, 7);
  EXPECT_EQ(car.rodas.FL.get(), &wheel);
  EXPECT_TRUE(car.carro.carroIA);
  EXPECT_EQ(car.carroSkin.skinsTextura, (std::vector<Texture>{{"pintura"}, {"policia"}}));
  EXPECT_EQ(car.initCarro.corNeon, (Color{0, 1, 0, 1}));
  // A reference to a component of the wrong type is a content error, not a crash.
  EXPECT_THROW(r.SetField(car, "sombra.projetorSombra", Json("FL"), resolver), ContentError);
  // Run-time and loaded fields are not content, yet the readout shows them.
  for (const char* runTime : {"carroSkin.numSkin", "carro.corCarro", "rodas.rodaSelecionada"}) {
    try {
      r.SetField(car, runTime, Json(1), resolver);
      ADD_FAILURE() << runTime << " was set";
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find("is not set from content"), std::string::npos) << e.what();
    }
  }
  car.carroSkin.numSkin = 2;
  EXPECT_EQ(CarroRecordJson(car)["carroSkin"]["numSkin"], 2);
}

}  // namespace
}  // namespace slammed
