// Tests of the racing kit: races, laps, checkpoints, race types, respawn, countdown and hook order.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/engine/event.h"
#include "platform/engine/registry.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/race/race_tracker.h"
#include "platform/race/race_ui.h"
#include "platform/race/types.h"
#include "platform/ui/types.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/types.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {
namespace {

// Length of one simulated frame, 1/60 s. RunUntil turns seconds into steps with a literal 60, so
// the two have to change together.
constexpr double kFrame = 1.0 / 60;

// A 160 m square driven anticlockwise seen from above, finish line at the origin on the south
// straight (heading +x), the grid behind it, eight nodes: the corners and the straights' middles.
const std::vector<Vec3> kNodes{{40, 0, 0},    {80, 0, 0},   {80, 0, 80}, {80, 0, 160},
                               {0, 0, 160},   {-80, 0, 160}, {-80, 0, 80}, {-80, 0, 0}};
// The Finish object in Load is given no position of its own, so this constant has to agree with
// where an unplaced object stands.
constexpr Vec3 kFinish{0, 0, 0};

// Records every hook call; the two UI-dependent calls note whether the race-completed text shows.
class JournalHooks : public Component, public RaceHooks {
 public:
  // The journal is borrowed, not owned: the vector has to outlive the component, because Note
  // writes through the pointer.
  explicit JournalHooks(std::vector<std::string>* journal) : journal_(journal) {}

  std::function<void(RaceTracker&)> onPreferences;

  // Notes the lap count before running the callback, so the journal shows the value the scene set:
  // with 3 laps in the scene and a callback that sets 7, the line still reads laps=3.
  void OnRacePreferencesLoading(RaceTracker& race) override {
    Note("preferences laps=" + std::to_string(race.Settings().laps));
    if (onPreferences) onPreferences(race);
  }
  void OnOpponentCarCreated(RaceTracker&, GameObject& car, int index) override {
    Note("opponent " + std::to_string(index) + " " + car.Name());
  }
  void OnPlayerCarCreated(RaceTracker&, GameObject& car) override { Note("player " + car.Name()); }
  void OnCountdownStarted(RaceTracker&) override { Note("countdown started"); }
  void OnCountdownBegan(RaceTracker&) override { Note("countdown began"); }
  void OnPlayerFinished(RaceTracker&, int rank) override {
    Note("player finished rank " + std::to_string(rank) + Shown());
  }
  void OnRaceCompletedTextShown(RaceTracker&) override { Note("completed" + Shown()); }

 private:
  void Note(std::string line) { journal_->push_back(std::move(line)); }
  // Reads the UI at the moment of the call, which lets the journal prove whether a hook ran before
  // or after the text came up. It needs a live RaceUi in the scene.
  static std::string Shown() { return RaceUi::Instance()->RaceCompletedShown() ? " (text shown)" : " (text hidden)"; }
  std::vector<std::string>* journal_;
};

class ThrowingHooks : public Component, public RaceHooks {
 public:
  // The exception text ends up in the log, where the hook order test looks for it.
  void OnCountdownStarted(RaceTracker&) override { throw std::runtime_error("hook failed"); }
};

// Fixture that builds a complete small race in code. A test calls Load, starts the countdown, then
// either lets cars drive themselves through RunUntil or moves the player's car by hand with
// DriveTo.
class RaceTest : public ::testing::Test {
 protected:
  // Registration comes before any scene is built, since Set and the handler binding look up fields
  // and types by name in the global registry.
  void SetUp() override {
    RegisterPhysicsTypes();
    RegisterVehicleTypes();
    RegisterUiTypes();
    RegisterRaceTypes();
  }
  // The physics system holds on to the world it was constructed with, so it goes first.
  void TearDown() override {
    physics_.reset();
    world_.reset();
  }

  // Sets fields by name through the registry instead of calling setters, so tests exercise the
  // same name and type checks that make a bad value throw FieldError.
  static void Set(Component& c, const Json& fields) {
    // Resolving starts from the component's own object; this is how a string such as
    // "Canvas/Start" can stand for an object reference.
    ObjectPathResolver resolver(c.gameObject());
    for (auto& [name, value] : fields.items()) Registry::Global().SetField(c, name, value, resolver);
  }

  static void AddCarTemplate(World& w, const std::string& path, const std::string& name, VehicleRigDef def) {
    // The lambda runs later, when a car is created from the path, so it keeps its own copies of
    // the name and the rig definition.
    w.Resources().Register(path, std::make_shared<LambdaObjectTemplate>([name, def](Scene& s, GameObject* parent) -> GameObject& {
      GameObject& car = s.CreateObject(name, parent);
      car.SetLayer("Carro");
      car.AddComponent<Rigidbody>();
      car.AddComponent<BoxCollider>().SetSize({2, 1.5f, 4});
      // A child on the car's layer lets the respawn test see that the layer change reaches the
      // whole hierarchy and not just the root.
      s.CreateObject("Body", &car).SetLayer("Carro");
      car.AddComponent<VehicleRig>(def);
      return car;
    }));
  }

  // A fresh world with the square track; `race` holds the RaceTracker's scene fields, `prefs`
  // int entries put in the store before the scene loads.
  void Load(const Json& race, const std::vector<std::pair<std::string, PrefValue>>& prefs = {},
            bool throwingHook = false) {
    // The old physics system must be gone before the assignment to world_ below destroys the world
    // it refers to.
    physics_.reset();
    // Tests that load more than once count journal lines, so entries of the previous race must not
    // carry over.
    journal_.clear();
    world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
    physics_ = std::make_unique<PhysicsSystem>(*world_);
    // A respawned car is moved to the IgnoreCollision layer; ignoring this pair is what lets it
    // pass through the other cars.
    physics_->IgnoreLayerCollision("IgnoreCollision", "Carro");
    for (auto& [key, value] : prefs) {
      // Integer and string entries are stored; a PrefValue holding another kind is passed over
      // silently.
      if (auto* i = std::get_if<std::int32_t>(&value)) world_->Prefs().SetInt(key, *i);
      else if (auto* t = std::get_if<std::string>(&value)) world_->Prefs().SetString(key, *t);
    }
    AddCarTemplate(*world_, "PlayerVehicles/Coupe", "Coupe", {});
    // Same resource name as the player's car but in another folder and with another object name,
    // so a test can tell from the name which folder was used.
    AddCarTemplate(*world_, "RaceCars/Coupe", "RaceCoupe", {});
    // The two opponents differ in torque, 380 against 260, which keeps their finish times apart.
    AddCarTemplate(*world_, "Opponents/Quick", "Quick", {.maxTorque = 380});
    AddCarTemplate(*world_, "Opponents/Steady", "Steady", {.maxTorque = 260});
    // The race fields and the flag are captured by value because the template outlives this call's
    // arguments; `this` gives access to the journal and the preference hook.
    world_->Scenes().Register("Track", std::make_shared<LambdaSceneTemplate>([this, race, throwingHook](Scene& s) {
      GameObject& ground = s.CreateObject("Ground");
      // The box is 1 m high and centred at -0.5, so its top lies at y = 0, the height of the
      // nodes. It spans x from -200 to 200 and z from -120 to 280, well outside the square.
      ground.SetPosition({0, -0.5f, 80});
      ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
      GameObject& path = s.CreateObject("Path");
      for (std::size_t i = 0; i < kNodes.size(); ++i) {
        GameObject& n = s.CreateObject("Node" + std::to_string(i), &path);
        n.SetPosition(kNodes[i]);
        // The modulo closes the loop: node 7 at (-80, 0, 0) points at node 0 at (40, 0, 0).
        Vec3 to = kNodes[(i + 1) % kNodes.size()] - kNodes[i];
        // Yaw is measured from +z towards +x, hence x before z. From node 0 to node 1 the
        // difference is (40, 0, 0), which gives 90 degrees, the same heading as the grid slots.
        // Respawn copies this rotation to the car.
        n.SetRotation(Quat::Yaw(std::atan2(to.x, to.z) * 57.29578f));
        // kNodes alternates between middles and corners, starting with a middle, so the odd
        // indices 1, 3, 5 and 7 are the corners.
        bool corner = i % 2 == 1;
        Set(n.AddComponent<RacePathNode>(), {{"targetSpeed", corner ? 45 : 110}, {"radius", 10}});
        if (corner) Set(n.AddComponent<VehicleBrakeZone>(), {{"targetSpeed", 40}, {"radius", 12}});
      }
      GameObject& finish = s.CreateObject("Finish");
      finish.SetTag("FinishLine");
      // Thin along x and 30 m wide along z, since cars cross the line heading +x.
      Set(finish.AddComponent<BoxCollider>(), {{"isTrigger", true}, {"size", {2, 4, 30}}});
      GameObject& time = s.CreateObject("TimeCheckpoint");
      time.SetPosition(kNodes[2]);
      // Here the track runs along +z, so the wide side of the trigger is x, the reverse of the
      // finish line.
      Set(time.AddComponent<BoxCollider>(), {{"isTrigger", true}, {"size", {30, 4, 2}}});
      // The 5 s here and the 2 s of the speed trap are the numbers behind the TimeAdded checks, 7
      // s for one full lap.
      Set(time.AddComponent<RaceCheckpoint>(), {{"checkpointType", "TimeCheckpoint"}, {"timeToAdd", 5}});
      GameObject& trap = s.CreateObject("SpeedTrap");
      trap.SetPosition(kNodes[4]);
      Set(trap.AddComponent<BoxCollider>(), {{"isTrigger", true}, {"size", {2, 4, 30}}});
      Set(trap.AddComponent<RaceCheckpoint>(), {{"checkpointType", "SpeedTrap"}, {"timeToAdd", 2}});
      GameObject& grid = s.CreateObject("Grid");
      for (int i = 0; i < 3; ++i) {
        GameObject& slot = s.CreateObject("Slot" + std::to_string(i), &grid);
        // Slots lie 8 m apart behind the line and alternate sides: (-8, 0, 3), (-16, 0, -3), (-24,
        // 0, 3). Three slots means at most two opponents beside the player.
        slot.SetPosition({-8.0f - 8.0f * static_cast<float>(i), 0, i % 2 ? -3.0f : 3.0f});
        slot.SetRotation(Quat::Yaw(90));
        slot.AddComponent<RaceGridSlot>();
      }
      GameObject& canvas = s.CreateObject("Canvas");
      s.CreateObject("Countdown", &canvas).AddComponent<Text>();
      s.CreateObject("Completed", &canvas).AddComponent<Text>();
      s.CreateObject("Start", &canvas).AddComponent<Button>();
      GameObject& ui = s.CreateObject("RaceUi", &canvas);
      // The texts and the button are created above so that these paths have something to resolve
      // to.
      Set(ui.AddComponent<RaceUi>(),
          {{"countdownText", "Canvas/Countdown"}, {"raceCompletedText", "Canvas/Completed"}, {"startButton", "Canvas/Start"}});
      if (throwingHook) s.CreateObject("BadHooks").AddComponent<ThrowingHooks>();
      // The callback is copied when the scene is built, so a test has to assign preferencesHook_
      // before it calls Load.
      s.CreateObject("Hooks").AddComponent<JournalHooks>(&journal_).onPreferences = preferencesHook_;
      Set(s.CreateObject("Race").AddComponent<RaceTracker>(), race);
    }));
    world_->LoadScene("Track");
    world_->Step(kFrame);  // starts: preferences, grid, racers
  }

  // Valid once Load has run. References obtained through these helpers belong to the current world
  // and die with the next Load.
  RaceTracker& Race() { return *RaceTracker::Instance(); }
  RaceUi& Ui() { return *RaceUi::Instance(); }
  RacerStatistics& Player() { return *Race().Player(); }
  GameObject& PlayerCar() { return Player().gameObject(); }

  // Steps frames until `done` or `seconds` of game time passed; true when `done`.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    // The condition is tested before each step, so one that already holds costs no frame. A limit
    // of 5 seconds allows 300 steps.
    for (long long f = 0; f < static_cast<long long>(seconds * 60); ++f) {
      if (done()) return true;
      world_->Step(kFrame);
    }
    // A last look, because the final step of the loop may be the one that fulfils the condition.
    return done();
  }

  // Puts the player's car at `p` for one frame (a hand-driven car: the rig has no inputs).
  void DriveTo(Vec3 p) {
    // The car jumps without travelling the distance between; the step that follows is what lets
    // triggers and path nodes notice it.
    PlayerCar().SetPosition(p);
    world_->Step(kFrame);
  }
  void DriveThroughNodes(int from, int to) {
    // Both ends are included: (0, 2) visits nodes 0, 1 and 2, one frame each.
    for (int i = from; i <= to; ++i) DriveTo(kNodes[static_cast<std::size_t>(i)]);
  }

  std::function<void(RaceTracker&)> preferencesHook_;
  std::vector<std::string> journal_;  // before the world: its teardown may still reach the hooks
  std::unique_ptr<World> world_;
  // Declared after the world so that it is also destroyed before it.
  std::unique_ptr<PhysicsSystem> physics_;
};

struct RaceResult {
  std::vector<int> ranks;
  std::vector<float> times;
  // Compares the float times exactly, with no tolerance, which is the point: a repeated race must
  // match completely.
  bool operator==(const RaceResult&) const = default;
};

TEST_F(RaceTest, WholeRaceOfTwoOpponentsAndThePlayerOnAutopilotEndsInRankOrder) {
  // Loads a fresh world and runs a whole race, so it can be called twice for the repeat check at
  // the end.
  auto race = [&] {
    Load({{"laps", 2},
          {"opponentCount", 2},
          {"opponentTemplates", {"Opponents/Quick", "Opponents/Steady"}},
          {"playerCarName", "Coupe"}});
    Race().SetPlayerAutopilot(true);
    Ui().StartCountDown();
    EXPECT_TRUE(RunUntil([&] { return Race().Phase() == RacePhase::Completed; }, 400));
    RaceResult result;
    // Racers() keeps creation order, opponents first and the player last, whatever the finishing
    // order was.
    for (RacerStatistics* r : Race().Racers()) {
      result.ranks.push_back(r->FinalRank());
      result.times.push_back(r->FinishTime());
    }
    return result;
  };
  RaceResult first = race();

  // These pointers belong to the first race's world. The second call to race() at the end replaces
  // that world, so nothing may read them after it.
  std::vector<RacerStatistics*> racers = Race().Racers();
  ASSERT_EQ(racers.size(), 3u);
  EXPECT_EQ(racers[0]->gameObject().Name(), "Quick");
  EXPECT_EQ(racers[1]->gameObject().Name(), "Steady");
  EXPECT_TRUE(racers[2]->IsPlayer());
  for (RacerStatistics* r : racers) {
    SCOPED_TRACE(r->gameObject().Name());
    EXPECT_TRUE(r->Finished());
    EXPECT_FALSE(r->KnockedOut());
    EXPECT_EQ(r->LapsCompleted(), 2);
    ASSERT_EQ(r->LapTimes().size(), 2u);
    for (float lap : r->LapTimes()) EXPECT_GT(lap, 15);  // 640 m: no car laps it in 15 s
    // The laps add up to the finish time, so no time is lost or counted twice at the line.
    EXPECT_NEAR(r->LapTimes()[0] + r->LapTimes()[1], r->FinishTime(), 1e-3);
    // Two checkpoints on each of two laps.
    EXPECT_EQ(r->CheckpointsRegistered(), 4);
    EXPECT_FLOAT_EQ(r->TimeAdded(), 2 * (5 + 2));
    ASSERT_EQ(r->SpeedTrapSpeeds().size(), 2u);
    EXPECT_GT(r->SpeedTrapSpeeds()[0], 30);
    EXPECT_EQ(r->Rank(), r->FinalRank());
  }
  // Places follow the finish times.
  std::vector<RacerStatistics*> standings = Race().Standings();
  for (std::size_t i = 0; i < standings.size(); ++i) EXPECT_EQ(standings[i]->FinalRank(), static_cast<int>(i) + 1);
  EXPECT_LT(standings[0]->FinishTime(), standings[1]->FinishTime());
  EXPECT_LT(standings[1]->FinishTime(), standings[2]->FinishTime());
  EXPECT_TRUE(Ui().RaceCompletedShown());
  // rfind with position 0 is a prefix test; the journal line goes on with the state of the text,
  // which does not matter here.
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [&](auto& l) { return l.rfind("player finished rank " + std::to_string(Player().FinalRank()), 0) == 0; }),
            1);
  // Once the race is completed a respawn is refused.
  EXPECT_FALSE(Race().Respawn(PlayerCar(), 4));

  // The same race again gives the same result to the frame.
  EXPECT_EQ(race(), first);
}

TEST_F(RaceTest, APlayerWhoNeverMovesIsOutOfTheRaceTheGraceTimeAfterTheLastOpponentFinishes) {
  Load({{"laps", 1},
        {"opponentCount", 2},
        {"opponentTemplates", {"Opponents/Quick", "Opponents/Steady"}},
        {"playerCarName", "Coupe"},
        {"countdownSeconds", 0},
        {"playerGraceSeconds", 5}});
  Ui().StartCountDown();
  // A negative value means that no wait is running, as opposed to 0, which means it has run out.
  EXPECT_LT(Race().PlayerGraceRemaining(), 0);
  auto opponentsDone = [&] {
    for (RacerStatistics* r : Race().Racers())
      if (!r->IsPlayer() && !r->Finished()) return false;
    return true;
  };
  ASSERT_TRUE(RunUntil(opponentsDone, 200));
  world_->Step(kFrame);
  // The wait has begun; the player is still in the race until it runs out.
  EXPECT_FALSE(Player().Finished());
  EXPECT_EQ(Race().Phase(), RacePhase::Running);
  EXPECT_NEAR(Race().PlayerGraceRemaining(), 5, 2 * kFrame);
  // Six seconds leave a margin over the 5 s grace.
  ASSERT_TRUE(RunUntil([&] { return Player().Finished(); }, 6));
  EXPECT_NEAR(Race().PlayerGraceRemaining(), 0, 1e-6);
  // Finished() is also true for a racer who ran out of grace time, so the flags that follow pin
  // down which way the race ended for the player.
  EXPECT_TRUE(Player().DidNotFinish());
  EXPECT_FALSE(Player().KnockedOut());
  EXPECT_FALSE(Player().CrossedFinish());
  EXPECT_FALSE(Player().Won());
  EXPECT_EQ(Player().FinalRank(), 3);
  EXPECT_EQ(Player().Rank(), 3);
  EXPECT_EQ(Race().Phase(), RacePhase::Completed);
  EXPECT_TRUE(Ui().RaceCompletedShown());
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [](auto& l) { return l.rfind("player finished rank 3", 0) == 0; }),
            1);
  for (RacerStatistics* r : Race().Racers())
    if (!r->IsPlayer()) {
      EXPECT_TRUE(r->CrossedFinish());
    }
  EXPECT_TRUE(Race().Standings().front()->Won());

  // Alone on the track there is no opponent to wait for: the race waits for the player.
  Load({{"laps", 1}, {"opponentCount", 0}, {"playerCarName", "Coupe"}, {"countdownSeconds", 0},
        {"playerGraceSeconds", 0}});
  Ui().StartCountDown();
  // The grace is 0 s here, so a wait wrongly started without opponents would end the race at once
  // instead of leaving it open for these 10 s.
  EXPECT_FALSE(RunUntil([&] { return Player().Finished(); }, 10));
  EXPECT_LT(Race().PlayerGraceRemaining(), 0);
}

TEST_F(RaceTest, LapsCountOverEveryPathNodeAndCheckpointsRegisterOncePerLap) {
  Load({{"laps", 3}, {"opponentCount", 0}, {"playerCarName", "Coupe"}, {"countdownSeconds", 0}});
  // With a countdown of 0 seconds the race is running as soon as this call returns.
  Race().StartCountdown();
  ASSERT_TRUE(Race().Running());
  RacerStatistics& p = Player();
  ASSERT_EQ(p.CheckpointCount(), 2);
  EXPECT_EQ(p.Checkpoint(0)->Name(), "TimeCheckpoint");
  EXPECT_THROW(p.Checkpoint(2), IndexOutOfRangeError);

  DriveTo(kFinish);  // leaving the grid: no node passed yet
  EXPECT_EQ(p.LapsCompleted(), 0);

  // Every node but the last, the time checkpoint entered twice on the way.
  DriveThroughNodes(0, 2);
  // Twenty metres short of the checkpoint, clear of its trigger, so that the next line is a real
  // second entry on the same lap.
  DriveTo({80, 0, 60});
  DriveTo(kNodes[2]);
  EXPECT_TRUE(p.CheckpointPassed(0));
  EXPECT_EQ(p.CheckpointsRegistered(), 1);
  DriveThroughNodes(3, 6);
  EXPECT_EQ(p.SpeedTrapSpeeds().size(), 1u);
  EXPECT_FLOAT_EQ(p.TimeAdded(), 5 + 2);
  DriveTo(kFinish);
  // Nodes 0 to 6 are passed and node 7 is not, so crossing the line must not count a lap.
  EXPECT_EQ(p.NodesPassed(), 7);
  EXPECT_FALSE(p.PassedAllNodes());
  EXPECT_EQ(p.LapsCompleted(), 0);

  DriveThroughNodes(7, 7);
  EXPECT_TRUE(p.PassedAllNodes());
  // Gives the lap a known minimum length, which the check for more than 1 s relies on.
  world_->Run(1);
  DriveTo(kFinish);
  EXPECT_EQ(p.LapsCompleted(), 1);
  EXPECT_EQ(p.Lap(), 2);
  ASSERT_EQ(p.LapTimes().size(), 1u);
  EXPECT_GT(p.LapTimes()[0], 1);
  EXPECT_EQ(p.NodesPassed(), 0);
  EXPECT_FALSE(p.CheckpointPassed(0));
  EXPECT_FALSE(p.CheckpointPassed(1));
  // The lap change clears the passed count but keeps the last node, so there is still a place to
  // respawn at right after the line.
  EXPECT_EQ(p.LastPassedNode(), 7);

  // Straight back over the line: nothing to count. The next lap's checkpoints count again.
  DriveTo({-20, 0, 0});
  DriveTo(kFinish);
  EXPECT_EQ(p.LapsCompleted(), 1);
  DriveThroughNodes(0, 2);
  EXPECT_TRUE(p.CheckpointPassed(0));
  // Two from the first lap and the time checkpoint again on the second. This total does not reset
  // with the lap, unlike CheckpointPassed.
  EXPECT_EQ(p.CheckpointsRegistered(), 3);
  EXPECT_FLOAT_EQ(p.TimeAdded(), 5 + 2 + 5);
  EXPECT_FLOAT_EQ(p.TimeLeft(), 30 + 12);  // a circuit's clock does not run down
}

TEST_F(RaceTest, TimeTrialRunsAloneWithoutTheCountdownHookAndCheckpointRacesKnockOut) {
  // The kit's own entries choose a one-lap time trial over the scene's settings.
  // The scene's own car folder replaces the default one.
  Load({{"laps", 3},
        {"opponentCount", 2},
        {"opponentTemplates", {"Opponents/Quick"}},
        {"playerCarName", "Coupe"},
        {"ResourceFolder", "RaceCars/"}},
       {{RacePreferenceKeys::raceType, static_cast<int>(RaceType::TimeTrial)}, {RacePreferenceKeys::laps, 1}});
  EXPECT_EQ(Race().Type(), RaceType::TimeTrial);
  // The two opponents asked for are dropped: a time trial has the player alone.
  ASSERT_EQ(Race().Racers().size(), 1u);
  EXPECT_EQ(PlayerCar().Name(), "RaceCoupe");
  Race().SetPlayerAutopilot(true);
  Ui().StartCountDown();
  ASSERT_TRUE(RunUntil([&] { return Race().Phase() == RacePhase::Completed; }, 200));
  EXPECT_EQ(Player().FinalRank(), 1);
  EXPECT_GT(Player().BestLapTime(), 15);
  EXPECT_EQ(Player().BestLapTime(), Player().LapTimes().at(0));
  // The start is announced in a time trial too; just the "began" hook is left out.
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "countdown started"), 1);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "countdown began"), 0);

  // Checkpoint race: each clock starts at 2 s; the player's time checkpoint adds 5.
  Load({{"raceType", "Checkpoints"},
        {"checkpointStartTime", 2},
        {"countdownSeconds", 0},
        {"opponentCount", 1},
        {"opponentTemplates", {"Opponents/Quick"}},
        {"playerCarName", "Coupe"}});
  Race().StartCountdown();
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "countdown began"), 1);
  RacerStatistics& opponent = *Race().Racers().at(0);
  world_->Run(1);
  // Three nodes take three frames, 0.05 s. With the runs of 1 s and 1.5 s around them, 2.55 s have
  // passed at the checks below.
  DriveThroughNodes(0, 2);
  EXPECT_FLOAT_EQ(Player().TimeAdded(), 5);
  world_->Run(1.5);
  EXPECT_TRUE(opponent.KnockedOut());
  // The first racer knocked out takes the last open place, second of two. The player, out later,
  // gets place 1 despite being knocked out as well.
  EXPECT_EQ(opponent.FinalRank(), 2);
  EXPECT_FALSE(Player().Finished());
  // 2 s at the start plus 5 s added, less the 2.55 s elapsed, leaves 4.45 s.
  EXPECT_NEAR(Player().TimeLeft(), 2 + 5 - 2.55, 0.1);
  ASSERT_TRUE(RunUntil([&] { return Player().Finished(); }, 6));
  EXPECT_TRUE(Player().KnockedOut());
  EXPECT_EQ(Player().FinalRank(), 1);
  EXPECT_EQ(Race().Phase(), RacePhase::Completed);
}

TEST_F(RaceTest, AStoredOpponentCountPastTheGridStartsAsManyRacersAsTheGridHolds) {
  // Adding one place for the player to the largest int32 would overflow, while one less still
  // fits; 100 is a plain count that is too large for the grid.
  for (std::int32_t stored : {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max() - 1,
                              100}) {
    SCOPED_TRACE(stored);
    // In place before Load, because the message is written while the grid is being filled.
    CapturingLogSink log;
    Load({{"opponentTemplates", {"Opponents/Quick", "Opponents/Steady"}}, {"playerCarName", "Coupe"}},
         {{"RaceOpponents", PrefValue(stored)}});
    const std::size_t slots = world_->FindObjectsOfType<RaceGridSlot>().size();
    ASSERT_GT(slots, 1u);
    EXPECT_EQ(Race().Racers().size(), slots);
    ASSERT_NE(Race().Player(), nullptr);
    // With three slots, one goes to the player and two opponents start. The message must appear
    // once.
    EXPECT_EQ(log.CountContaining("grid slots; " + std::to_string(slots - 1) + " opponents start"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    world_->Step(kFrame);
  }
}

TEST_F(RaceTest, RespawnLiftsTheCarAboveItsLastNodeStillAndCollisionFreeOnlyWhileRacing) {
  Load({{"laps", 1}, {"opponentCount", 1}, {"opponentTemplates", {"Opponents/Steady"}}, {"playerCarName", "Coupe"}});
  GameObject& car = PlayerCar();
  GameObject& body = *car.Find("Body");
  Rigidbody& rb = *car.GetComponent<Rigidbody>();
  // A copy, taken before the car moves, to compare with the slot position later.
  const Vec3 grid = car.Position();

  // On the grid and through the countdown nothing happens.
  EXPECT_FALSE(Race().Respawn(car, 4));
  Race().StartCountdown();
  world_->Step(kFrame);
  EXPECT_FALSE(Race().Respawn(car, 4));
  EXPECT_EQ(car.Position(), grid);
  EXPECT_EQ(car.Layer(), "Carro");

  ASSERT_TRUE(RunUntil([&] { return Race().Running(); }, 4));
  // Before the first node: back to the grid slot.
  DriveTo({5, 0, 5});
  // The second argument is the collision-free time in seconds; 0 asks for none.
  ASSERT_TRUE(Race().Respawn(car, 0));
  EXPECT_EQ(car.Position(), grid + Vec3({0, 0.1f, 0}));

  DriveThroughNodes(0, 1);
  // Off the track and away from any node, so the car's place after the respawn can come from
  // nothing but the last passed node.
  car.SetPosition({50, 0, 50});
  rb.SetVelocity({10, 0, 3});
  rb.SetAngularVelocity({0, 1, 0});
  // No step lies between this reading and the respawn, so it is the exact start of the 4 s.
  const double at = world_->Time();
  ASSERT_TRUE(Race().Respawn(car, 4));
  GameObject& node = *Race().Node(1);
  EXPECT_EQ(car.Position(), node.Position() + Vec3({0, 0.1f, 0}));
  EXPECT_EQ(car.Rotation(), node.Rotation());
  EXPECT_EQ(rb.Velocity(), Vec3());
  EXPECT_EQ(rb.AngularVelocity(), Vec3());
  EXPECT_EQ(Player().Rig()->SpeedKmh(), 0);
  EXPECT_EQ(car.Layer(), "IgnoreCollision");
  EXPECT_EQ(body.Layer(), "IgnoreCollision");
  EXPECT_EQ(Player().NodesPassed(), 2);  // the jump passed nothing

  RunUntil([&] { return world_->Time() >= at + 3.9; }, 5);
  EXPECT_EQ(car.Layer(), "IgnoreCollision");
  // One frame of slack, since the layer can change back no sooner than the step that reaches the 4
  // s mark.
  RunUntil([&] { return world_->Time() >= at + 4 + kFrame; }, 1);
  EXPECT_EQ(car.Layer(), "Carro");
  EXPECT_EQ(body.Layer(), "Carro");
  // Height is left out because the car is dropped from 0.1 m and sinks onto its springs.
  Vec3 off = car.Position() - node.Position();
  EXPECT_LT(Vec3(off.x, 0, off.z).Magnitude(), 0.2f);  // settled on its springs, no inputs

  // A finished racer stays where it is, though the opponent still races.
  ASSERT_TRUE(Player().NewLap());
  ASSERT_TRUE(Player().Finished());
  // The race itself goes on, so the refusal below is due to the racer being finished and not to
  // the phase.
  ASSERT_TRUE(Race().Running());
  Vec3 finished = car.Position();
  EXPECT_FALSE(Race().Respawn(car, 4));
  EXPECT_EQ(car.Position(), finished);
}

TEST_F(RaceTest, AComputerCarTurnedOverIsRespawnedAndFinishesWhileThePlayerIsOnlyOfferedIt) {
  Load({{"laps", 1}, {"opponentCount", 1}, {"opponentTemplates", {"Opponents/Steady"}}, {"playerCarName", "Coupe"}});
  RacerStatistics& opponent = *Race().Racers()[0];
  ASSERT_FALSE(opponent.IsPlayer());
  GameObject& car = opponent.gameObject();
  Race().StartCountdown();
  ASSERT_TRUE(RunUntil([&] { return Race().Running(); }, 4));
  // Waiting for node 1 makes sure the car has a node behind it to be put back at.
  ASSERT_TRUE(RunUntil([&] { return opponent.LastPassedNode() >= 1; }, 30));

  // Multiplied on the left, the half turn is about a world axis, so the car's up direction ends up
  // pointing down whatever its heading.
  const Quat roof = Quat::AxisAngle({0, 0, 1}, 180) * car.Rotation();
  car.SetRotation(roof);
  PlayerCar().SetRotation(Quat::AxisAngle({0, 0, 1}, 180) * PlayerCar().Rotation());
  const double at = world_->Time();
  RunUntil([&] { return world_->Time() >= at + 1.9; }, 3);
  EXPECT_TRUE(opponent.Rig()->UpsideDown()) << "not before two seconds";
  EXPECT_FALSE(opponent.CollisionFree());
  // The car was still on its roof after 1.9 s, so the respawn has to fall within this next second.
  ASSERT_TRUE(RunUntil([&] { return !opponent.Rig()->UpsideDown(); }, 1));
  EXPECT_TRUE(opponent.CollisionFree());
  EXPECT_EQ(car.Layer(), "IgnoreCollision");

  // The player's car stays on its roof with the respawn offered; the button puts it back.
  EXPECT_TRUE(Player().Rig()->UpsideDown());
  EXPECT_TRUE(Player().RespawnOffered());
  ASSERT_TRUE(Race().Respawn(PlayerCar(), 4));
  EXPECT_FALSE(Player().RespawnOffered());

  ASSERT_TRUE(RunUntil([&] { return opponent.Finished(); }, 120));
  EXPECT_FALSE(opponent.KnockedOut());
  // By the finish the collision-free time is over and the car has its own layer back.
  EXPECT_EQ(car.Layer(), "Carro");
}

TEST_F(RaceTest, EitherStartOperationRunsTheCountdownOnceAndHoldsTheGridUntilGo) {
  enum class Start { Button, AfterDelay, IntroAnimationEvent };
  for (Start how : {Start::Button, Start::AfterDelay, Start::IntroAnimationEvent}) {
    SCOPED_TRACE(static_cast<int>(how));
    Load({{"opponentCount", 1}, {"opponentTemplates", {"Opponents/Quick"}}, {"playerCarName", "Coupe"}});
    // Looked up anew in each round, because Load has replaced the world and the objects of the
    // round before are gone.
    Text& countdown = *world_->ActiveScene()->Find("Canvas/Countdown")->GetComponent<Text>();
    Button& button = *world_->ActiveScene()->Find("Canvas/Start")->GetComponent<Button>();
    GameObject& opponent = Race().Racers().at(0)->gameObject();
    const Vec3 grid = opponent.Position();
    EXPECT_FALSE(countdown.Enabled());

    switch (how) {
      case Start::Button: button.Click(); break;
      case Start::AfterDelay:
        Ui().StartCountDownAfter(2);
        // Stops just short of the 2 s delay; the 0.2 s that follow carry the time past it.
        world_->Run(1.9);
        EXPECT_EQ(Race().Phase(), RacePhase::Grid);
        world_->Run(0.2);
        break;
      case Start::IntroAnimationEvent:
        // Reaches the handler by type and method name, as a scene binding does, so it also proves
        // that StartCountDown is registered under that name.
        InvokeBinding({.target = &Ui().gameObject(), .type = "RaceUi", .handler = "StartCountDown"}, nullptr, {});
        break;
    }
    ASSERT_EQ(Race().Phase(), RacePhase::Countdown);
    Ui().StartCountDown();  // a second start changes nothing
    // Works back to the moment the countdown began: now, less the full length, plus what remains.
    // With 3 s in full and 2.9 s left, that is 0.1 s ago.
    const double started = world_->Time() - Race().Settings().countdownSeconds + Race().CountdownRemaining();
    auto at = [&](double t) { RunUntil([&] { return world_->Time() >= started + t; }, 10); };

    at(0.5);
    // The text shows the remaining time rounded up: with 2.5 s left it reads 3.
    EXPECT_EQ(countdown.text, "3");
    EXPECT_TRUE(countdown.Enabled());
    EXPECT_FALSE(button.gameObject().ActiveSelf());
    at(1.5);
    EXPECT_EQ(countdown.text, "2");
    at(2.5);
    EXPECT_EQ(countdown.text, "1");
    EXPECT_EQ(opponent.Position(), grid);  // held, though its AI wants to go
    at(3.5);
    EXPECT_TRUE(Race().Running());
    EXPECT_EQ(countdown.text, RaceUi::kGoText);
    // Proof that the hold is released: at 2.5 s the car was exactly on its slot, half a second
    // after the start it has moved.
    EXPECT_GT(Vec3::Distance(opponent.Position(), grid), 0.2f);
    at(4.5);
    EXPECT_FALSE(countdown.Enabled());
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "countdown started"), 1);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "countdown began"), 1);
  }
}

TEST_F(RaceTest, HooksRunInTheOrderOfTheRaceAndAFailingHookStopsNothing) {
  CapturingLogSink log;
  // The game's preference hook chooses the car and tries 7 laps; the kit's entries, read after
  // it, set 1 lap and 2 opponents. A throwing hook sits before the journal in scene order.
  preferencesHook_ = [](RaceTracker& race) {
    race.Settings().laps = 7;
    race.Settings().playerCarName = "Coupe";
  };
  Load({{"laps", 3}, {"opponentCount", 0}, {"opponentTemplates", {"Opponents/Quick", "Opponents/Steady"}}},
       {{RacePreferenceKeys::laps, 1}, {RacePreferenceKeys::opponents, 2}, {RacePreferenceKeys::raceType, "fast"}},
       /*throwingHook=*/true);
  // The value goes from 3 in the scene to 7 in the hook to 1 from the stored entry, so the entry
  // read last wins.
  EXPECT_EQ(Race().Settings().laps, 1);
  // The entry holds text where a number belongs. It is skipped with one log line and loading
  // continues.
  EXPECT_EQ(log.CountContaining("race: preference \"RaceType\" ignored"), 1u);
  EXPECT_EQ(Race().PlayerCarResource(), "PlayerVehicles/Coupe");
  std::vector<RacerStatistics*> racers = Race().Racers();
  ASSERT_EQ(racers.size(), 3u);
  EXPECT_TRUE(racers.back()->IsPlayer());  // created last: the newest car of the scene

  Race().StartCountdown();
  ASSERT_TRUE(RunUntil([&] { return Race().Running(); }, 4));
  // The order of these two calls decides the places: the first opponent is first and the player
  // second.
  ASSERT_TRUE(racers[0]->NewLap());
  ASSERT_TRUE(Player().NewLap());
  // The hook for the player's finish sees the text still hidden and the completed hook sees it
  // shown, so the text comes up between the two.
  EXPECT_EQ(journal_, (std::vector<std::string>{"preferences laps=3", "opponent 0 Quick", "opponent 1 Steady",
                                                "player Coupe", "countdown started", "countdown began",
                                                "player finished rank 2 (text hidden)", "completed (text shown)"}));
  EXPECT_EQ(log.CountContaining("hook failed"), 1u);
  EXPECT_EQ(log.CountContaining("race hook OnCountdownStarted on \"BadHooks\": hook failed"), 1u);
  EXPECT_TRUE(Race().Running());  // the second opponent still races
}

TEST_F(RaceTest, SceneFieldsAreSetAndCheckedByName) {
  // No PhysicsSystem and no track here: setting and reading fields needs just a world with a
  // scene.
  world_ = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
  world_->CreateScene("Fields");
  GameObject& o = world_->CreateObject("Race");
  RaceTracker& race = o.AddComponent<RaceTracker>();
  // Read before anything is set, so these are the defaults, with the race type written by name and
  // not as a number.
  Json dump = Registry::Global().Dump(race);
  EXPECT_EQ(dump["ResourceFolder"], "PlayerVehicles/");
  EXPECT_EQ(dump["raceType"], "Circuit");
  Set(race, {{"raceType", "TimeTrial"}, {"laps", 2}});
  EXPECT_EQ(race.Type(), RaceType::TimeTrial);
  EXPECT_THROW(Set(race, {{"raceType", "Drag"}}), FieldError);
  // A string of digits is not converted to a number; the type has to match.
  EXPECT_THROW(Set(race, {{"laps", "3"}}), FieldError);
  EXPECT_THROW(Set(o.AddComponent<RaceCheckpoint>(), {{"checkpointType", "Lap"}}), FieldError);
}

}  // namespace
}  // namespace slammed
