// Fitment on every shipped car: stock fits, lowering tucks or rubs, the largest tyre slammed rubs, a large offset pokes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "platform/vehicle/vehicle_rig.h"
#include "workshop/fitment.h"
#include "workshop/game_fixture.h"

namespace slammed::testing {
namespace {

// Judges wheel fit at three levels: the fitment model called directly, the text and JSON the
// console prints, and the wheels of a running car. The first test feeds wheel setups to JudgeCar
// and needs no input, while the other two open the workshop through console lines and move the
// front suspension slider. The race test then follows that slider's value from the workshop car to
// the car on the track, where it must turn into real tyre contact. Console lines build on one
// another within a test, so their order matters.
class FitmentTest : public GameTest {};

TEST_F(FitmentTest, EveryShippedCarOnATableOfStances) {
  const std::vector<Carro*> cars = SceneCars();
  ASSERT_EQ(cars.size(), 4u);
  for (Carro* car : cars) {
    SCOPED_TRACE(car->gameObject().Name());
    // StockWheels sets just the tyre code and the offset. Ride height, camber and rim width keep
    // the defaults of WheelSetup, so the stock case also pins those defaults.
    const WheelSetup stockFront = StockWheels(*car, true), stockRear = StockWheels(*car, false);
    struct Case {
      const char* what;
      std::function<void(WheelSetup&)> change;
      Fit expected;
      const char* note;  // part of the front axle's note
    };
    // A case changes only the fields it names, and the rest stay stock. The pairs show how
    // settings interact: rimWidth 1 alone pokes, but with camber -8 the same rims fit.
    const std::vector<Case> cases = {
        {"stock", [](WheelSetup&) {}, Fit::Fits, "front tyres fit with 40 mm to the arch"},
        {"largest tyre, lowest ride height", [](WheelSetup& s) { s.tyreCode = 12, s.rideHeight = 0; }, Fit::Rubs,
         "fit a smaller tyre"},
        {"a little lower", [](WheelSetup& s) { s.rideHeight = 0.3f; }, Fit::Rubs,
         "front tyres rub the arch under compression: raise 20 mm or reduce the offset"},
        {"lower with negative camber", [](WheelSetup& s) { s.rideHeight = 0.2f, s.camber = -5; }, Fit::Tucks,
         "tuck"},
        {"largest offset", [](WheelSetup& s) { s.offset = 1; }, Fit::Pokes, "past the body line"},
        {"widest rims", [](WheelSetup& s) { s.rimWidth = 1; }, Fit::Pokes, "past the body line"},
        {"widest rims, negative camber", [](WheelSetup& s) { s.rimWidth = 1, s.camber = -8; }, Fit::Fits, "fit"},
        {"smallest tyre, highest ride height", [](WheelSetup& s) { s.tyreCode = 0, s.rideHeight = 0.6f; }, Fit::Fits,
         "fit"},
    };
    for (const Case& c : cases) {
      // Fresh copies for each case, otherwise the lowest ride height of one case would leak into
      // the next.
      WheelSetup front = stockFront, rear = stockRear;
      c.change(front);
      c.change(rear);
      const CarFitment f = JudgeCar(*car, front, rear);
      // Comparing the names instead of the enum values makes a failure readable, and the note is
      // printed with it. The note check below is a substring search, so it is this comparison that
      // settles the verdict.
      EXPECT_EQ(FitName(f.front.fit), FitName(c.expected)) << c.what << ": " << f.front.note;
      EXPECT_EQ(FitName(f.rear.fit), FitName(c.expected)) << c.what << ": " << f.rear.note;
      EXPECT_NE(f.front.note.find(c.note), std::string::npos) << c.what << ": " << f.front.note;
      EXPECT_TRUE(f.rear.note.starts_with("rear tyres")) << f.rear.note;
    }
  }
}

TEST_F(FitmentTest, TheWorkshopShowsEachAxlesFitmentAndItsNote) {
  Run({"tap bntEditar"});
  EXPECT_EQ(Say("fitment"), "fits: front tyres fit with 40 mm to the arch\nfits: rear tyres fit with 40 mm to the arch\n");
  Run({"tap Suspensao", "slide SetFrontSuspension 0"});
  // Reads the console again on each call, so it shows the state after the latest command. The
  // output is parsed as one JSON object per line, and only objects with a fitment are kept, keyed
  // by name.
  auto headings = [&] {
    std::map<std::string, Json> shown;
    std::istringstream lines(Say("show json"));
    for (std::string line; std::getline(lines, line);) {
      Json j = Json::parse(line);
      if (j.contains("fitment")) shown[j["name"].get<std::string>()] = j["fitment"];
    }
    return shown;
  };
  auto shown = headings();
  // Checked before the lookups below, because operator[] on a map would quietly add an empty entry
  // for a missing heading.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown["Suspensao"], shown["Rodas"]);
  EXPECT_EQ(shown["Suspensao"]["front"]["fit"], "rubs");
  EXPECT_EQ(shown["Suspensao"]["rear"]["fit"], "fits");
  EXPECT_EQ(shown["Suspensao"]["front"]["rubMm"], 95);
  EXPECT_EQ(shown["Suspensao"]["front"]["note"], "front tyres rub the wheel well under compression: raise 95 mm or fit a smaller tyre");
  // One undo takes back the slide to 0, and the front axle fits again under the wheel heading too,
  // not only under the suspension one.
  Run({"undo"});
  EXPECT_EQ(headings()["Rodas"]["front"]["fit"], "fits");
}

TEST_F(FitmentTest, InARaceTheFrontTyresThatRubScrapeWhenTheirSpringsArePushedIn) {
  Run({"tap bntEditar"});
  // A lambda instead of a stored pointer, since going to the race can replace the current car and
  // its rig.
  auto rig = [] { return Carro::Instance()->carro.rigCarScript.get(); };
  ASSERT_NE(rig(), nullptr);
  // Infinity stands for a spring travel that never brings the tyre to the arch.
  EXPECT_TRUE(std::isinf(rig()->Wheel(kFrontLeft).rubCompression)) << "stock fits";
  // A little lower: the front tyres rub 20 mm into the arch's lip at full bump, so 15 mm short of it.
  Run({"tap Suspensao", "slide SetFrontSuspension 0.3", "wait 0.1"});
  // The advice to raise 20 mm becomes 0.020 m here: contact starts that far before full bump.
  EXPECT_NEAR(rig()->Wheel(kFrontLeft).rubCompression, FitmentModel{}.bump - 0.020f, 1e-4f);
  EXPECT_TRUE(std::isinf(rig()->Wheel(kRearLeft).rubCompression));

  Run({"tap SairOficina", "tap Correr", "wait 6"});
  VehicleRig* car = rig();
  ASSERT_NE(car, nullptr);
  ASSERT_FALSE(Carro::Instance()->carro.carroDentroOficina);
  // Read from the race car's other front wheel, which shows that the stored setting came along and
  // covers both sides.
  EXPECT_NEAR(car->Wheel(kFrontRight).rubCompression, FitmentModel{}.bump - 0.020f, 1e-4f);
  // Launch, then brake hard: the load comes onto the front springs.
  int rubbed = 0;
  float fastest = 0;
  // 420 frames of 1/60 s make 7 seconds: 240 frames of full throttle (4 s), then 180 of full brake
  // (3 s).
  for (int frame = 0; frame < 420; ++frame) {
    car->SetThrottle(frame < 240 ? 1.0f : 0.0f);
    car->SetBrake(frame < 240 ? 0.0f : 1.0f);
    world().Step(1.0 / 60);
    for (int i = 0; i < kWheelCount; ++i) {
      const PhysicsWheel& w = car->Wheel(i);
      // Rubbing has to imply scraping. The reverse is not asserted.
      if (w.rubbing) {
        ASSERT_TRUE(w.scraping);
      }
      if (i >= kRearLeft) {
        ASSERT_FALSE(w.rubbing) << "the rear fits";
      }
    }
    // The bool adds 0 or 1, so this counts the frames in which the front left tyre touches.
    rubbed += car->Wheel(kFrontLeft).rubbing;
    fastest = std::max(fastest, car->SpeedKmh());
  }
  // Without real speed there would be no hard braking, and a missing rub would say nothing about
  // fitment.
  EXPECT_GT(fastest, 60) << "the car did not drive";
  EXPECT_GT(rubbed, 0) << "the front tyres never reached the arch";
}

}  // namespace
}  // namespace slammed::testing
