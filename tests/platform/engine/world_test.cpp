// The frame loop as a whole: preference commits per frame and the same scripted run twice.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/engine_test_util.h"

namespace slammed::test {
namespace {

using Journal = std::vector<std::string>;

// Counts commits; the one numbered `failAt` throws, as a full disk would.
class CountingStore : public MemoryPrefStore {
 public:
  CountingStore(int* commits, int failAt) : commits_(commits), failAt_(failAt) {}
  void Commit() override {
    if (++*commits_ == failAt_) throw PrefStoreError("disk full");
  }

 private:
  int* commits_;
  int failAt_;
};

TEST(EngineFrames, TheStoreIsCommittedAtTheEndOfEveryFrameAndAFailedCommitIsLoggedOnceThenCleared) {
  int commits = 0;
  int written = 0;  // the value each Update writes, as seen by the store at its commit
  std::vector<int> atCommit;
  CapturingLogSink log;
  {
    RegisterProbe();
    Journal j;
    World w(std::make_unique<CountingStore>(&commits, 2));
    auto& p = w.CreateObject("Saver").AddComponent<Probe>(&j, "saver");
    p.onUpdate = [&](Probe& self) { self.world().Prefs().SetInt("frame", ++written); };
    for (int i = 0; i < 3; ++i) {
      w.Step(1.0 / 60);
      atCommit.push_back(commits);
    }
    EXPECT_EQ(Only(j, ".Update").size(), 3u);  // the failed commit did not stop the world
    EXPECT_EQ(w.Prefs().GetInt("frame", 0), 3);
  }
  EXPECT_EQ(atCommit, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(commits, 4);  // and once more at shutdown
  EXPECT_EQ(log.CountContaining("preference commit: disk full"), 1u);
  EXPECT_EQ(log.CountContaining("saved again after 1 failed save"), 1u);
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Wanders about on seeded draws, honks once after a random delay, spawns and expires.
class Driver : public Component {
 public:
  void Start() override {
    Invoke("Honk", world().Rng().Range(0.1f, 2.0f));
    StartRoutine(Life());
  }
  void Update() override {
    Random& rng = world().Rng();
    GameObject& o = gameObject();
    float dt = static_cast<float>(world().DeltaTime());
    o.SetLocalPosition(o.LocalPosition() + Vec3{rng.Range(-1.0f, 1.0f), 0, rng.Range(0.0f, 2.0f)} * dt);
    if (rng.Range(0, 120) == 0) world().Instantiate("Cars/Driver");
  }
  void Honk() { Note("honk"); }
  Routine Life() {
    co_await WaitForSeconds{world().Rng().Range(0.5f, 3.0f)};
    Note("expires");
    world().Destroy(gameObject());
  }
  void Note(const char* what) {
    std::ostringstream s;
    s << world().FrameCount() << " " << gameObject().Name() << " " << what << " " << std::hexfloat
      << gameObject().Position();
    trace->push_back(s.str());
  }
  Journal* trace = nullptr;
};

Journal ScriptedRun(std::uint64_t seed) {
  Registry::Global().Type<Driver>("Driver").Handler("Honk", &Driver::Honk);
  auto w = MakeWorld({.seed = seed});
  Journal trace;
  int spawned = 0;
  w->Resources().Register("Cars/Driver", std::make_shared<LambdaObjectTemplate>(
                                             [&](Scene& s, GameObject* parent) -> GameObject& {
                                               GameObject& o = s.CreateObject("car" + std::to_string(spawned++), parent);
                                               o.AddComponent<Driver>().trace = &trace;
                                               return o;
                                             }));
  AddScene(*w, "Map", [&](Scene&) {
    for (int i = 0; i < 5; ++i) w->Instantiate("Cars/Driver");
  });
  w->LoadScene("Map");
  for (int frame = 0; frame < 300; ++frame) {
    w->Step(1.0 / 60);
    std::ostringstream s;
    s << w->FrameCount() << ":";
    for (Driver* d : w->FindObjectsOfType<Driver>()) s << " " << d->gameObject().Name() << std::hexfloat << d->gameObject().Position();
    trace.push_back(s.str());
  }
  trace.push_back("spawned " + std::to_string(spawned));
  return trace;
}

TEST(EngineFrames, TheSameScriptedRunTwiceGivesIdenticalResults) {
  const Journal first = ScriptedRun(7);
  EXPECT_EQ(ScriptedRun(7), first);
  EXPECT_NE(ScriptedRun(8), first);  // the run does depend on its draws
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](auto& l) { return l.find("honk") != std::string::npos; }), 3);
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](auto& l) { return l.find("expires") != std::string::npos; }), 3);
}

// Services are per world: two worlds never see each other's, owned ones die with their world
// after its scenes, and destroying one world leaves the other current.
struct CountedService {
  explicit CountedService(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  ~CountedService() { log.push_back("~" + name); }
  std::vector<std::string>& log;
  std::string name;
};

TEST(EngineServices, EachWorldOwnsItsServicesAndIsCurrentUntilItDies) {
  std::vector<std::string> log;
  CountedService lent(log, "lent");
  auto a = std::make_unique<World>(std::make_unique<MemoryPrefStore>());
  a->EmplaceService<CountedService>(log, "a");
  EXPECT_EQ(World::Current(), a.get());
  {
    World b(std::make_unique<MemoryPrefStore>());
    EXPECT_EQ(World::Current(), &b);
    EXPECT_EQ(b.FindService<CountedService>(), nullptr);
    EXPECT_THROW(b.Service<CountedService>(), MissingServiceError);
    b.LendService(lent);
    EXPECT_EQ(&b.Service<CountedService>(), &lent);
    EXPECT_EQ(a->Service<CountedService>().name, "a");
  }
  EXPECT_EQ(World::Current(), a.get());  // b's end does not clear a
  EXPECT_TRUE(log.empty());                // a lent service is never destroyed by the world
  a->EmplaceService<CountedService>(log, "a2");  // replacing destroys the earlier one
  EXPECT_EQ(log, (std::vector<std::string>{"~a"}));
  a.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"~a", "~a2"}));
  EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace slammed::test
