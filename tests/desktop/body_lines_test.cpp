// Fitment judged against the body lines of the shipped cars' mesh recipes: a table of stances per car.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/body_lines.h"
#include "workshop/game_fixture.h"

namespace slammed::testing {
namespace {

// Registers body lines built from the shipped meshes as a world service, so fitment can be judged
// from the mesh; erasing a car's entry there makes the judgement fall back.
class BodyLinesTest : public GameTest {
 protected:
  BodyLinesTest() {
    // Must come before BodyLinesOf, which derives the lines from what is loaded here.
    meshes.LoadDirectory(DefaultContentDir());
    world().EmplaceService<BodyLineLibrary>(desktop::BodyLinesOf(meshes));
  }
  frontend::MeshLibrary meshes;
};

TEST_F(BodyLinesTest, EveryShippedCarOnATableOfStances) {
  const std::vector<Carro*> cars = SceneCars();
  ASSERT_EQ(cars.size(), 4u);
  for (Carro* car : cars) {
    SCOPED_TRACE(car->gameObject().Name());
    const auto arches = MeshArchesOf(*car);
    // Stops the whole test, so later cars go unchecked, but the optional is never dereferenced
    // empty.
    ASSERT_TRUE(arches.has_value()) << "no body lines for the car's body mesh";
    // The lines are the recipe's: each lip sits above its wheel holder, the body line outside it.
    for (const Arch& a : *arches) {
      // Holder height plus radius is the top of the tyre, so the lip must clear the stock tyre as
      // well as the holder.
      EXPECT_GT(a.lipY, a.holderY + TyreRadius(*car, car->TamanhoPneuPadrao()));
      EXPECT_GT(a.bodyX, a.holderX);
    }
    const WheelSetup stockFront = StockWheels(*car, true), stockRear = StockWheels(*car, false);
    struct Case {
      const char* what;
      std::function<void(WheelSetup&)> change;
      Fit expected;
    };
    const std::vector<Case> cases = {
        {"stock", [](WheelSetup&) {}, Fit::Fits},
        {"largest tyre, lowest ride height", [](WheelSetup& s) { s.tyreCode = 12, s.rideHeight = 0; }, Fit::Rubs},
        {"largest offset", [](WheelSetup& s) { s.offset = 1; }, Fit::Pokes},
    };
    for (const Case& c : cases) {
      // Fresh copies for each case: the offset case starts from stock, not from tyre code 12 at
      // ride height 0.
      WheelSetup front = stockFront, rear = stockRear;
      c.change(front);
      c.change(rear);
      const CarFitment f = JudgeCar(*car, front, rear);
      EXPECT_TRUE(f.fromMesh);
      EXPECT_EQ(FitName(f.front.fit), FitName(c.expected)) << c.what << ": " << f.front.note;
      EXPECT_EQ(FitName(f.rear.fit), FitName(c.expected)) << c.what << ": " << f.rear.note;
    }
  }
}

TEST_F(BodyLinesTest, ACarWithoutLinesIsJudgedFromItsCollider) {
  Run({"tap bntEditar"});
  const WorkshopContext w = Workshop();
  // Proves the lines were in use, so the later false comes from the erase.
  EXPECT_TRUE(CurrentFitment(w).fromMesh);
  world().Service<BodyLineLibrary>().bodies.erase(w.carro.carro.meshRendererCarro->Mesh());
  const CarFitment f = CurrentFitment(w);
  EXPECT_FALSE(f.fromMesh);
  EXPECT_EQ(f.front.note, "front tyres fit with 40 mm to the arch");
}

}  // namespace
}  // namespace slammed::testing
