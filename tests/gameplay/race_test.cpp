// Tests of the race hooks on a small headless track: car choice and records, laps and checkpoints, phases, prize, respawn, a whole race.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/admob_ads.h"
#include "gameplay/game_controller.h"
#include "gameplay/race_hooks.h"
#include "gameplay_fixture.h"
#include "platform/engine/registry.h"
#include "platform/race/race_tracker.h"
#include "platform/race/race_ui.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/chase_camera.h"

namespace slammed::testing {
namespace {

struct RaceOptions {
  RaceType type = RaceType::Circuit;
  int laps = 2;
  int opponents = 0;
  float countdown = 3;
  int gridSlots = 4;
  std::string resourceFolder = {};  // empty: the hooks' default
  int oponnentSlots = 5;       // length of GameController.carrosOponnents
};

// The track: a rectangle driven anticlockwise seen from above, nodes A..E, the finish line across
// the start straight between E and A, one time checkpoint on the back straight.
const Vec3 kNodes[] = {{0, 0, 60}, {0, 0, 140}, {-100, 0, 140}, {-100, 0, -40}, {0, 0, -40}};
// Lies between node E (z -40) and node A (z 60) at x 0, so a lap reaches it after the last node.
const Vec3 kFinish{0, 0.5f, 0};
const Vec3 kCheckpoint{-100, 0.5f, 50};

class RaceTest : public GameplayTest {
 protected:
  // The idCarro values match the positions in nomeCarros below: a saved "carro" of 1 means
  // Corisco. The Custom/ template gives its object another name, which lets a test tell from which
  // folder the car was built.
  RaceTest() {
    AddCar("PlayerVehicles/Brisa", {.name = "Brisa", .idCarro = 0});
    AddCar("PlayerVehicles/Corisco", {.name = "Corisco", .idCarro = 1});
    AddCar("Custom/Corisco", {.name = "CoriscoCustom", .idCarro = 1});
    AddCar("Carros/Oponente", {.name = "Oponente", .carroIA = true});
  }

  // Registers the scene and loads it, then steps one frame so that the start-ups have run before a
  // test looks at anything. The builder runs later than its registration, so it captures the
  // options by value. Preferences that influence the car choice must be set before this call.
  void LoadRace(RaceOptions o) {
    AddScene("Corrida", [o](Scene& scene) {
      AddSaveController(scene);
      GameController& gc = scene.CreateObject("GameController").AddComponent<GameController>();
      gc.colorsCars = {Color::Red(), Color{0, 0, 1, 1}, Color::White()};
      gc.colorsWhells = {Color::White(), Color::Black()};
      gc.premios.sceneName = "Pista2";
      gc.controllerButtons = &scene.CreateObject("Controles");
      gc.controllerButtons->SetActive(false);
      // Creates empty entries. Those beyond the number of opponents stay empty, and a shorter list
      // than the field has to grow.
      gc.carrosOponnents.resize(static_cast<std::size_t>(o.oponnentSlots));

      RaceMapHooks& hooks = scene.CreateObject("RaceHooks").AddComponent<RaceMapHooks>();
      hooks.nomeCarros = {"Brisa", "Corisco"};
      if (!o.resourceFolder.empty()) hooks.ResourceFolder = o.resourceFolder;

      GameObject& pista = scene.CreateObject("Pista");
      GameObject& chao = scene.CreateObject("Chao", &pista);
      // The box is 1 high and centred at -0.5, which puts its top at y 0, the height of the nodes
      // and grid slots.
      chao.SetPosition({0, -0.5f, 0});
      chao.AddComponent<BoxCollider>().SetSize({1000, 1, 1000});
      for (const Vec3& p : kNodes) {
        GameObject& n = scene.CreateObject("No", &pista);
        n.SetPosition(p);
        auto& node = n.AddComponent<RacePathNode>();
        node.targetSpeed = 70;
      }
      GameObject& grid = scene.CreateObject("Grid");
      for (int i = 0; i < o.gridSlots; ++i) {
        GameObject& s = scene.CreateObject("Slot" + std::to_string(i), &grid);
        // Two slots a row, left then right, with rows 7 apart going backwards. Slot 3 gets x 3 and
        // z -12 - 7 * 1 = -19, because i / 2 is an integer division. Even with 8 slots the last
        // row is at z -33, between node E and the finish line.
        s.SetPosition({i % 2 == 0 ? -3.0f : 3.0f, 0, -12.0f - 7.0f * static_cast<float>(i / 2)});
        s.AddComponent<RaceGridSlot>();
      }
      GameObject& chegada = scene.CreateObject("Chegada");
      chegada.SetTag("FinishLine");
      chegada.SetPosition(kFinish);
      auto& linha = chegada.AddComponent<BoxCollider>();
      linha.SetIsTrigger(true);
      // Covers z -1 to 1 and x -15 to 15, so the front row at z -12 starts well clear of the
      // trigger.
      linha.SetSize({30, 4, 2});
      GameObject& cp = scene.CreateObject("Checkpoint");
      cp.SetPosition(kCheckpoint);
      auto& caixa = cp.AddComponent<BoxCollider>();
      caixa.SetIsTrigger(true);
      caixa.SetSize({30, 4, 2});
      cp.AddComponent<RaceCheckpoint>().timeToAdd = 5;

      RaceSettings settings;
      settings.raceType = o.type;
      settings.laps = o.laps;
      settings.opponentCount = o.opponents;
      settings.opponentTemplates = {"Carros/Oponente"};
      settings.countdownSeconds = o.countdown;
      RaceTracker& race = scene.CreateObject("Race").AddComponent<RaceTracker>(settings);
      GameObject& texto = scene.CreateObject("RaceCompleted");
      texto.AddComponent<Text>();
      texto.SetActive(false);
      RaceUi& ui = scene.CreateObject("RaceUi").AddComponent<RaceUi>();
      // These fields are set by name through the registry, with a resolver for the object meant.
      // Both targets therefore have to be created before this point.
      Registry::Global().SetField(ui, "raceCompletedText", "RaceCompleted", ObjectPathResolver(texto));
      Registry::Global().SetField(ui, "tracker", "Race", ObjectPathResolver(race.gameObject()));
      scene.CreateObject("Intro").AddComponent<StartingRaceCountDown>();
      scene.CreateObject("Camera").AddComponent<ChaseCamera>();
    });
    world.LoadScene("Corrida");
    world.Step(1.0 / 60);
  }

  // These helpers look their object up on each call, so they stay right when a test loads the
  // scene again. They dereference without a check and need a LoadRace first.
  RaceTracker& Race() { return *RaceTracker::Instance(); }
  GameController& Gc() { return *GameController::Instance(); }
  RaceMapHooks& Hooks() { return *world.FindObjectOfType<RaceMapHooks>(); }
  RacerStatistics& Player() { return *Race().Player(); }
  GameObject& PlayerCar() { return Player().gameObject(); }
  GameObject& Controls() { return *Gc().controllerButtons; }

  // What the intro animation's end event does.
  void EndIntro() {
    Registry::Global().Call(*world.FindObjectOfType<StartingRaceCountDown>(), "StartCountDownAfterAnimation", {});
  }
  // Puts the player's car at `p` for one frame (trigger contacts, then node tracking).
  void DriveTo(Vec3 p) {
    // The car is placed at the point rather than driven there, so a test that needs a trigger
    // contact has to name a point inside that trigger.
    PlayerCar().SetPosition(p);
    world.Step(1.0 / 60);
  }
  // Visits the nodes in order and then the line, since a crossing without the nodes counts no lap.
  // The time checkpoint is not among the stops.
  void DriveLap() {
    for (const Vec3& n : kNodes) DriveTo(n);
    DriveTo(kFinish);
  }

  // Built after the base fixture's world and destroyed before it, as it holds on to that world.
  PhysicsSystem physics{world};
};

TEST_F(RaceTest, ThePlayerDrivesTheChosenCarLinkedToTheStoreAndOpponentsAreRecordedInOrder) {
  struct Case {
    std::string folder;
    const char* resource;
    const char* object;
  };
  for (const Case& c : {Case{"", "PlayerVehicles/Corisco", "Corisco"}, Case{"Custom/", "Custom/Corisco", "CoriscoCustom"}}) {
    SCOPED_TRACE(c.resource);
    // Index 1 of nomeCarros is Corisco; the resource is the folder followed by that name.
    world.Prefs().SetInt("carro", 1);
    LoadRace({.opponents = 3, .resourceFolder = c.folder});
    EXPECT_EQ(Race().PlayerCarResource(), c.resource);
    ASSERT_NE(Race().Player(), nullptr);
    Carro* player = PlayerCar().GetComponent<Carro>();
    EXPECT_EQ(PlayerCar().Name(), c.object);
    // The opponents carry a Carro too, so this also shows that creating them does not take over
    // the save store's link or the shared instance.
    EXPECT_EQ(SaveController::Instance()->carro.get(), player);
    EXPECT_EQ(Carro::Instance().get(), player);
    // Its start-up read the store through that link and stored the drive type of car 1 again.
    EXPECT_EQ(world.Prefs().GetInt("TracaoCarro1_0", -1), 2);

    const std::vector<RacerStatistics*> racers = Race().Racers();
    ASSERT_EQ(racers.size(), 4u);
    // Counts the opponents without the player: four racers, of which the first three are
    // opponents.
    EXPECT_EQ(Hooks().countCarros, 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Gc().carrosOponnents[static_cast<std::size_t>(i)].get(), racers[static_cast<std::size_t>(i)]->GetComponent<Carro>());
    EXPECT_FALSE(Gc().carrosOponnents[3]);
    // The player's car is the registered player vehicle, not an opponent.
    EXPECT_EQ(VehicleRegistry::Instance().ActivePlayerVehicle(), player->carro.rigCarScript.get());
  }
}

TEST_F(RaceTest, MoreOpponentsThanSlotsAreAllRecorded) {
  // Seven opponents and the player fill the 8 grid slots, while the list starts with 5 entries and
  // must grow to 7.
  LoadRace({.opponents = 7, .gridSlots = 8, .oponnentSlots = 5});
  ASSERT_EQ(Race().Racers().size(), 8u);
  ASSERT_EQ(Gc().carrosOponnents.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(Gc().carrosOponnents[i].get(), Race().Racers()[i]->GetComponent<Carro>());
  EXPECT_EQ(Hooks().countCarros, 7);
}

TEST_F(RaceTest, ALapNeedsEveryNodeAndACheckpointRegistersOncePerLap) {
  // With no countdown the race is running as soon as the intro ends, without any time being
  // stepped.
  LoadRace({.laps = 3, .countdown = 0});
  EndIntro();
  ASSERT_TRUE(Race().Running());

  DriveTo(kFinish);  // straight from the grid over the line
  EXPECT_EQ(Player().LapsCompleted(), 0);
  // The log entry proves that the contact was noticed, so the zero laps above do not come from a
  // missed trigger.
  EXPECT_EQ(log.CountContaining("FinishLine"), 1u);

  DriveTo(kNodes[0]);
  DriveTo(kNodes[1]);
  DriveTo(kNodes[2]);
  DriveTo(kCheckpoint);
  DriveTo({-100, 0, 80});  // out of the checkpoint and back in
  DriveTo(kCheckpoint);
  EXPECT_EQ(Player().CheckpointsRegistered(), 1);
  // The second entry in the same lap adds nothing: 5 seconds, not 10.
  EXPECT_FLOAT_EQ(Player().TimeAdded(), 5.0f);
  EXPECT_TRUE(Player().CheckpointPassed(0));
  DriveTo(kNodes[3]);
  DriveTo(kNodes[4]);
  DriveTo(kFinish);
  EXPECT_EQ(Player().LapsCompleted(), 1);
  // The next lap's checkpoint counts again.
  EXPECT_FALSE(Player().CheckpointPassed(0));
  DriveTo(kNodes[0]);
  DriveTo(kNodes[1]);
  DriveTo(kNodes[2]);
  DriveTo(kCheckpoint);
  // The total runs on across laps, although the passed flag was cleared at the line.
  EXPECT_EQ(Player().CheckpointsRegistered(), 2);
}

TEST_F(RaceTest, RacePhasesSwitchTheControlsAndTheBannerAndAWinUnlocksThePrize) {
  for (RaceType type : {RaceType::Circuit, RaceType::TimeTrial}) {
    const bool trial = type == RaceType::TimeTrial;
    SCOPED_TRACE(trial ? "time trial" : "circuit");
    // The first pass stores 0 here; left in place, it would satisfy the check at the end of the
    // second pass.
    world.Prefs().DeleteKey("Mapa Pista2");
    LoadRace({.type = type, .laps = 1});
    AdmobAds& ads = AdmobAds::Instance();
    // The banner takes 1 s to load, so after 1.5 s it can be expected on screen.
    world.Run(1.5);
    ASSERT_TRUE(ads.mBannerAd && ads.mBannerAd->IsVisible());
    EXPECT_FALSE(Controls().ActiveSelf());

    EndIntro();
    EXPECT_FALSE(ads.mBannerAd->IsVisible());
    // Still in the countdown: a circuit shows the controls at once, a time trial keeps them
    // hidden.
    EXPECT_EQ(Controls().ActiveSelf(), !trial);
    world.Run(3.1);
    ASSERT_TRUE(Race().Running());

    DriveLap();
    ASSERT_TRUE(Player().Finished());
    EXPECT_EQ(Player().FinalRank(), 1);
    EXPECT_TRUE(world.FindObjectOfType<RaceUi>()->RaceCompletedShown());
    EXPECT_FALSE(Controls().ActiveSelf());
    EXPECT_TRUE(ads.mBannerAd->IsVisible());
    // A missing entry would read as 1, so 0 proves that the win was stored.
    EXPECT_EQ(world.Prefs().GetInt("Mapa Pista2", 1), 0);
    // The kit's own lap trigger is off: the game's trigger is the one counter.
    EXPECT_EQ(Player().LapTimes().size(), 1u);
  }
}

TEST_F(RaceTest, OnlyAFirstPlaceStoresThePrize) {
  LoadRace({});
  struct Case {
    int rank;
    int before;  // -1: no entry
    int after;   // -1: still none
  };
  for (Case c : {Case{1, -1, 0}, Case{2, -1, -1}, Case{2, 1, 1}, Case{1, 0, 0}}) {
    SCOPED_TRACE(c.rank);
    if (c.before < 0) world.Prefs().DeleteKey("Mapa Pista2");
    else world.Prefs().SetInt("Mapa Pista2", c.before);
    // Calls the hook directly with a chosen rank, so no race has to be driven. A second place must
    // leave the entry as it was, whether absent or 1.
    Hooks().OnPlayerFinished(Race(), c.rank);
    EXPECT_EQ(world.Prefs().GetInt("Mapa Pista2", -1), c.after);
  }
}

TEST_F(RaceTest, RespawnActsOnlyWhileTheRaceRuns) {
  LoadRace({.countdown = 3});
  auto press = [this] { Registry::Global().Call(Gc(), "Respawn", {}); };
  const Vec3 grid = PlayerCar().Position();
  EndIntro();
  PlayerCar().SetPosition({30, 0, 30});
  press();  // counting down
  EXPECT_EQ(PlayerCar().Position(), (Vec3{30, 0, 30}));
  // Puts the car back on the grid after the refused press, before the race starts.
  PlayerCar().SetPosition(grid);

  world.Run(3.1);
  ASSERT_TRUE(Race().Running());
  DriveTo(kNodes[0]);
  DriveTo(kNodes[1]);
  const Color paint = PlayerCar().GetComponent<Carro>()->carro.corCarro;
  PlayerCar().SetPosition({-50, 0, 120});
  press();
  // The respawn point is the last node reached, B, raised by 0.1: (0, 0.1, 140), not the node
  // nearest to the car.
  EXPECT_EQ(PlayerCar().Position(), (kNodes[1] + Vec3{0, 0.1f, 0}));
  EXPECT_EQ(PlayerCar().Layer(), "IgnoreCollision");
  EXPECT_EQ(PlayerCar().GetComponent<Carro>()->carro.corCarro, paint);
  // The collision-free layer is temporary; 4.1 s later the car is back on its own layer.
  world.Run(4.1);
  EXPECT_EQ(PlayerCar().Layer(), "Carro");
}

TEST_F(RaceTest, AWholeRaceRunsToItsEndOnItsOwn) {
  LoadRace({.laps = 2, .opponents = 3});
  Race().SetPlayerAutopilot(true);
  ASSERT_TRUE(Race().PlayerAutopilot());
  EndIntro();
  // Runs in steps of one simulated second and gives up after 600, so a stuck race fails the
  // assertion below instead of looping forever.
  for (int s = 0; s < 600 && Race().Phase() != RacePhase::Completed; ++s) world.Run(1.0);
  ASSERT_EQ(Race().Phase(), RacePhase::Completed);

  std::vector<RacerStatistics*> standings = Race().Standings();
  ASSERT_EQ(standings.size(), 4u);
  for (std::size_t i = 0; i < standings.size(); ++i) {
    const RacerStatistics& r = *standings[i];
    SCOPED_TRACE(r.gameObject().Name() + " " + std::to_string(i));
    EXPECT_TRUE(r.Finished());
    EXPECT_FALSE(r.KnockedOut());
    EXPECT_EQ(r.FinalRank(), static_cast<int>(i) + 1);
    EXPECT_EQ(r.LapsCompleted(), 2);
    EXPECT_EQ(r.CheckpointsRegistered(), 2);
    ASSERT_EQ(r.LapTimes().size(), 2u);
    EXPECT_GT(r.LapTimes()[1], 10.0f);  // a real lap, not a line crossed twice
    if (i > 0) {
      // Equal finish times are allowed; a later place must just not have an earlier time.
      EXPECT_GE(r.FinishTime(), standings[i - 1]->FinishTime());
    }
  }
  // The race-end sequence ran for the player, and the prize follows the player's place.
  EXPECT_TRUE(world.FindObjectOfType<RaceUi>()->RaceCompletedShown());
  EXPECT_FALSE(Controls().ActiveSelf());
  // The autopilot may lose, so the test does not expect a win: the entry must exist exactly when
  // the player came first.
  EXPECT_EQ(world.Prefs().HasKey("Mapa Pista2"), Player().FinalRank() == 1);
}

}  // namespace
}  // namespace slammed::testing
