// Lifecycle order at a scene load and at run time, destruction, Ref handles and the error boundary.
#include <gtest/gtest.h>

#include "platform/engine/engine_test_util.h"
#include "platform/engine/event.h"

namespace slammed::test {
namespace {

using Journal = std::vector<std::string>;

TEST(EngineLifecycle, SceneLoadRunsCreationAndEnableByPriorityAndSceneOrderThenStartsBeforeTheFirstUpdate) {
  Journal j;
  auto w = MakeWorld();
  // Added out of scene order on purpose: the scene order (depth first) is A, A/B, C.
  AddScene(*w, "Level", [&](Scene& s) {
    GameObject& a = s.CreateObject("A");
    GameObject& c = s.CreateObject("C");
    c.AddComponent<Probe>(&j, "c0", 0);
    GameObject& b = s.CreateObject("B", &a);
    b.AddComponent<Probe>(&j, "b130", 130);
    a.AddComponent<Probe>(&j, "a500", 500);
    a.AddComponent<Probe>(&j, "a0", 0);
    b.AddComponent<Probe>(&j, "b0", 0);
    c.AddComponent<Probe>(&j, "c425", 425);
    c.AddComponent<Probe>(&j, "c-5", -5);
  });
  w->LoadScene("Level");
  const std::vector<std::string> order{"c-5", "a0", "b0", "c0", "b130", "c425", "a500"};
  Journal expected;
  for (auto& l : order) expected.insert(expected.end(), {l + ".Awake", l + ".OnEnable"});
  EXPECT_EQ(j, expected);  // every creation and enable step, and no start yet

  w->Step(1.0 / 60);
  for (auto& l : order) expected.push_back(l + ".Start");
  for (auto& l : order) expected.push_back(l + ".Update");
  EXPECT_EQ(j, expected);
}

TEST(EngineLifecycle, CopiesMadeOneByOneAndDestroysKeepTheUpdateOrderByPriorityThenCreation) {
  Journal j;
  auto w = MakeWorld();
  w->CreateScene("Live");
  int copies = 0;
  // Each copy adds its late component first, then a child with an early one: the order within a
  // priority is the copy's scene order, whatever order the template added things in.
  LambdaObjectTemplate tmpl([&](Scene& s, GameObject* parent) -> GameObject& {
    const std::string n = std::to_string(copies++);
    GameObject& o = s.CreateObject("Copy" + n, parent);
    o.AddComponent<Probe>(&j, "late" + n, 50);
    s.CreateObject("Child", &o).AddComponent<Probe>(&j, "early" + n, -50);
    o.AddComponent<Probe>(&j, "mid" + n, 0);
    return o;
  });
  std::vector<GameObject*> made;
  for (int i = 0; i < 4; ++i) made.push_back(&w->Instantiate(tmpl));
  w->Step(1.0 / 60);
  w->Destroy(*made[1]);
  w->Destroy(*made[2]->GetComponents<Probe>()[1]);  // mid2
  w->Step(1.0 / 60);
  w->Instantiate(tmpl);
  j.clear();
  w->Step(1.0 / 60);
  EXPECT_EQ(Only(j, ".Start"), (Journal{"early4.Start", "mid4.Start", "late4.Start"}));
  EXPECT_EQ(Only(j, ".Update"), (Journal{"early0.Update", "early2.Update", "early3.Update", "early4.Update",
                                         "mid0.Update", "mid3.Update", "mid4.Update", "late0.Update",
                                         "late2.Update", "late3.Update", "late4.Update"}));
  // A teardown of everything runs each destroy step once.
  j.clear();
  w.reset();
  EXPECT_EQ(Only(j, ".OnDestroy").size(), 11u);
}

TEST(EngineLifecycle, ComponentCreatedDuringUpdateAwakesAtOnceAndStartsBeforeItsFirstFrame) {
  Journal j;
  auto w = MakeWorld();
  GameObject& host = w->CreateObject("Spawner");
  auto& spawner = host.AddComponent<Probe>(&j, "s");
  w->Step(1.0 / 60);
  spawner.onUpdate = [&](Probe& self) {
    // A car spawned at run time, with a priority that sorts before the spawner.
    GameObject& car = w->CreateObject("Car");
    car.AddComponent<Probe>(&j, "car", -10);
    self.Note("spawned");
    self.onUpdate = nullptr;
  };
  j.clear();
  w->Step(1.0 / 60);
  EXPECT_EQ(j, (Journal{"s.Update", "car.Awake", "car.OnEnable", "s.spawned"}));
  j.clear();
  w->Step(1.0 / 60);
  EXPECT_EQ(j, (Journal{"car.Start", "car.Update", "s.Update"}));
}

TEST(EngineLifecycle, ObjectBuiltHiddenGetsItsCreationStepOnlyWhenShown) {
  Journal j;
  auto w = MakeWorld();
  AddScene(*w, "Level", [&](Scene& s) {
    GameObject& panel = s.CreateObject("Panel");
    panel.SetActive(false);
    panel.AddComponent<Probe>(&j, "panel");
    s.CreateObject("Button", &panel).AddComponent<Probe>(&j, "button");
  });
  Scene& scene = w->LoadScene("Level");
  w->Run(0.1);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(w->FindObjectOfType<Probe>(), nullptr);  // hidden objects are not found

  GameObject& panel = *scene.Find("Panel");
  panel.SetActive(true);
  EXPECT_EQ(j, (Journal{"panel.Awake", "panel.OnEnable", "button.Awake", "button.OnEnable"}));
  j.clear();
  w->Step(1.0 / 60);
  EXPECT_EQ(j, (Journal{"panel.Start", "button.Start", "panel.Update", "button.Update"}));

  // Hiding and showing again only disables and enables: creation and start happen once.
  j.clear();
  panel.SetActive(false);
  w->Step(1.0 / 60);
  panel.SetActive(true);
  w->Step(1.0 / 60);
  EXPECT_EQ(j, (Journal{"panel.OnDisable", "button.OnDisable", "panel.OnEnable", "button.OnEnable", "panel.Update",
                        "button.Update"}));
}

// A probe that runs `onAwake` after its creation step.
class AwakeHook : public Probe {
 public:
  using Probe::Probe;
  void Awake() override {
    Probe::Awake();
    if (onAwake) onAwake();
  }
  std::function<void()> onAwake;
};

TEST(EngineLifecycle, WhatABuildPlacesOutsideItsCopyOrChangesFromInsideAStepGetsItsStepsAtTheBuildsEnd) {
  Journal j;
  auto w = MakeWorld();
  // The copy also gives an object already in the scene a component and a child: they get their
  // steps after the copy's own, by priority.
  GameObject& host = w->CreateObject("Host");
  LambdaObjectTemplate spread([&](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& o = s.CreateObject("Copy", parent);
    s.CreateObject("Stray", &host).AddComponent<Probe>(&j, "stray", 0);
    o.AddComponent<Probe>(&j, "copy", 10);
    host.AddComponent<Probe>(&j, "guest", -5);
    return o;
  });
  w->Instantiate(spread);
  EXPECT_EQ(j, (Journal{"copy.Awake", "copy.OnEnable", "guest.Awake", "guest.OnEnable", "stray.Awake",
                        "stray.OnEnable"}));

  // A creation step makes a copy whose template hides an object whose steps already ran: that
  // object's disable step comes once the scene load's steps are done.
  Journal k;
  auto v = MakeWorld();
  LambdaObjectTemplate hider([&](Scene& s, GameObject* parent) -> GameObject& {
    GameObject& o = s.CreateObject("Hider", parent);
    o.AddComponent<Probe>(&k, "hider");
    s.Find("Early")->SetActive(false);
    return o;
  });
  AddScene(*v, "Level", [&](Scene& s) {
    s.CreateObject("Late").AddComponent<Probe>(&k, "late", 5);
    auto& maker = s.CreateObject("Maker").AddComponent<AwakeHook>(&k, "maker", 0);
    maker.onAwake = [&] { v->Instantiate(hider); };
    s.CreateObject("Early").AddComponent<Probe>(&k, "early", -10);
  });
  v->LoadScene("Level");
  EXPECT_EQ(k, (Journal{"early.Awake", "early.OnEnable", "maker.Awake", "hider.Awake", "hider.OnEnable",
                        "maker.OnEnable", "late.Awake", "late.OnEnable", "early.OnDisable"}));
}

// A creation step at a load changes the trees: every later step of the load sees them as it left them.
TEST(EngineLifecycle, ACreationStepAtALoadThatChangesTheTreesIsSeenByTheLoadsLaterSteps) {
  struct Case {
    const char* what;
    std::function<void(World&, Scene&, Component&)> change;  // run by the first creation step
    Journal expected;
  };
  const Journal hookThenHeld{"hook.Awake", "hook.OnEnable", "held.Awake", "held.OnEnable"};
  const std::vector<Case> cases{
      {"hides a later object", [](World&, Scene& s, Component&) { s.Find("Target")->SetActive(false); }, hookThenHeld},
      {"hides a later object's parent", [](World&, Scene& s, Component&) { s.Find("Holder")->SetActive(false); },
       {"hook.Awake", "hook.OnEnable", "target.Awake", "target.OnEnable"}},
      {"queues a later object's destruction", [](World& w, Scene& s, Component&) { w.Destroy(*s.Find("Target")); },
       hookThenHeld},
      {"moves a later object under a hidden one",
       [](World&, Scene& s, Component&) { s.Find("Target")->SetParent(s.Find("Shelf")); }, hookThenHeld},
      {"hides its own object", [](World&, Scene&, Component& self) { self.gameObject().SetActive(false); },
       {"hook.Awake", "target.Awake", "target.OnEnable", "held.Awake", "held.OnEnable"}},
      {"turns a later component off",
       [](World&, Scene& s, Component&) { s.Find("Target")->GetComponent<Probe>()->SetEnabled(false); },
       {"hook.Awake", "target.Awake", "hook.OnEnable", "held.Awake", "held.OnEnable"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal j;
    auto w = MakeWorld();
    AddScene(*w, "Level", [&](Scene& s) {
      auto& hook = s.CreateObject("Hook").AddComponent<AwakeHook>(&j, "hook", -10);
      hook.onAwake = [&w, &s, &hook, &c] { c.change(*w, s, hook); };
      s.CreateObject("Target").AddComponent<Probe>(&j, "target", 0);
      s.CreateObject("Child", &s.CreateObject("Holder")).AddComponent<Probe>(&j, "held", 0);
      s.CreateObject("Shelf").SetActive(false);
    });
    w->LoadScene("Level");
    EXPECT_EQ(j, c.expected);
  }
}

TEST(EngineLifecycle, AStepThatShowsAnotherObjectWhileOneIsShownLeavesTheOuterShowingItsOrder) {
  Journal j;
  auto w = MakeWorld();
  // Shown and hidden first, so what a refresh lists has room for more than the objects below.
  GameObject& big = w->CreateObject("Big");
  for (int i = 0; i < 8; ++i) big.AddComponent<Probe>(&j, "big" + std::to_string(i), i);
  big.SetActive(false);
  GameObject& panel = w->CreateObject("Panel");
  panel.SetActive(false);
  GameObject& other = w->CreateObject("Other");
  other.SetActive(false);
  auto& hook = panel.AddComponent<AwakeHook>(&j, "p5", 5);
  GameObject& button = w->ActiveScene()->CreateObject("Button", &panel);
  button.AddComponent<Probe>(&j, "b-5", -5);
  button.AddComponent<Probe>(&j, "b9", 9);
  other.AddComponent<Probe>(&j, "o3", 3);
  GameObject& child = w->ActiveScene()->CreateObject("Child", &other);
  child.AddComponent<Probe>(&j, "oc-1", -1);
  child.AddComponent<Probe>(&j, "oc7", 7);
  hook.onAwake = [&] { other.SetActive(true); };
  j.clear();
  panel.SetActive(true);
  EXPECT_EQ(j, (Journal{"b-5.Awake", "b-5.OnEnable", "p5.Awake", "oc-1.Awake", "oc-1.OnEnable", "o3.Awake",
                        "o3.OnEnable", "oc7.Awake", "oc7.OnEnable", "p5.OnEnable", "b9.Awake", "b9.OnEnable"}));
}

TEST(EngineLifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndEmptiesRefs) {
  Journal j;
  auto w = MakeWorld();
  GameObject& obj = w->CreateObject("Obj");
  auto& victim = obj.AddComponent<Probe>(&j, "victim");
  GameObject& other = w->CreateObject("Other");
  auto& part = other.AddComponent<Probe>(&j, "part");
  auto& killer = w->CreateObject("Killer").AddComponent<Probe>(&j, "killer", 10);
  Ref<Probe> victimRef = victim;
  Ref<GameObject> objRef = obj;
  Ref<Probe> partRef = part;
  bool aliveAfterDestroyCall = false;
  w->Step(1.0 / 60);

  killer.onUpdate = [&](Probe&) {
    w->Destroy(obj);
    w->Destroy(part);
    aliveAfterDestroyCall = static_cast<bool>(victimRef) && static_cast<bool>(partRef);
  };
  j.clear();
  w->Step(1.0 / 60);
  EXPECT_TRUE(aliveAfterDestroyCall);
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(partRef);
  EXPECT_EQ(Only(j, ".OnDestroy"), (Journal{"part.OnDestroy", "victim.OnDestroy"}));
  EXPECT_EQ(Only(j, ".OnDisable"), (Journal{"part.OnDisable", "victim.OnDisable"}));
  // Destroying a component keeps its object.
  EXPECT_EQ(w->ActiveScene()->Find("Other"), &other);
  EXPECT_EQ(other.GetComponent<Probe>(), nullptr);

  EXPECT_THROW(victimRef->Fire(), NullReferenceError);
  EXPECT_THROW((void)objRef->Name(), NullReferenceError);
  EXPECT_THROW(Ref<Probe>()->Fire(), NullReferenceError);
}

// A component whose handlers, delayed calls and routines fail on purpose.
class Faulty : public Component {
 public:
  void Explode() { throw GameError("handler boom"); }
  void Take(int) {}
  Routine FailAfterOneFrame() {
    co_await NextFrame{};
    ++routineSteps;
    throw GameError("routine boom");
  }
  int routineSteps = 0;
};

TEST(EngineLifecycle, EachFailingCallbackLogsOneLineAndEverythingElseRuns) {
  Journal j;
  auto w = MakeWorld();
  Registry::Global().Type<Faulty>("Faulty").Handler("Explode", &Faulty::Explode).Handler("Take", &Faulty::Take);
  CapturingLogSink log;
  GameObject& badObj = w->CreateObject("Bad");
  badObj.AddComponent<Probe>(&j, "bad").onUpdate = [](Probe&) { throw GameError("update boom"); };
  auto& good = w->CreateObject("Good").AddComponent<Probe>(&j, "good");
  auto& faulty = w->CreateObject("Faulty").AddComponent<Faulty>();

  faulty.Invoke("Explode", 0.05);
  faulty.Invoke("NoSuchHandler", 0.05);
  faulty.StartRoutine(faulty.FailAfterOneFrame());
  good.Invoke("Fire", 0.05);

  Event<> click;
  click.AddBinding({.target = faulty.gameObject(), .type = "Faulty", .handler = "Explode"});
  click.AddBinding({.target = faulty.gameObject(), .type = "Faulty", .handler = "Take"});  // no int given
  int listenerRuns = 0;
  click.AddListener([] { throw GameError("listener boom"); });
  click.AddListener([&] { ++listenerRuns; });
  click.Invoke(nullptr);

  w->Run(0.05, 60);  // 3 frames
  EXPECT_EQ(Only(j, "good.Update").size(), 3u);
  EXPECT_EQ(good.fireTimes.size(), 1u);
  EXPECT_EQ(listenerRuns, 1);
  EXPECT_EQ(faulty.routineSteps, 1);  // the failed routine is not resumed again

  EXPECT_EQ(log.CountContaining("Probe.Update on \"Bad\": update boom"), 3u);
  EXPECT_EQ(log.CountContaining("Faulty.Explode on \"Faulty\": handler boom"), 1u);
  EXPECT_EQ(log.CountContaining("NoSuchHandler"), 1u);
  EXPECT_EQ(log.CountContaining("Faulty.routine on \"Faulty\": routine boom"), 1u);
  EXPECT_EQ(log.CountContaining("handler Faulty.Explode: handler boom"), 1u);
  EXPECT_EQ(log.CountContaining("handler Faulty.Take: Take takes a whole number"), 1u);
  EXPECT_EQ(log.CountContaining("listener boom"), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 9u);
  EXPECT_EQ(log.Lines().size(), 9u);
}

TEST(EngineLifecycle, StepsThatChangeTheHierarchyWhileItGoesAwayAreSafe) {
  // Teardown steps that add components and objects, move an object of a tree not yet torn down
  // into one already done, and a scene change asked for from a callback, must neither crash nor
  // leave anything registered behind.
  struct Messy : Component {
    void OnDisable() override {
      if (!gameObject().GetComponent<Probe>()) gameObject().AddComponent<Probe>(journal, "late");
    }
    void OnDestroy() override {
      world().CreateObject("Debris");
      if (loose) loose->SetParent(done);
      world().LoadScene("Two");  // queued: it would destroy this component mid-step
    }
    std::vector<std::string>* journal = nullptr;
    GameObject* done = nullptr;  // torn down first: a Ref to it would read empty by then
    Ref<GameObject> loose;
  };
  Journal j;
  auto w = MakeWorld();
  AddScene(*w, "One", [&](Scene& s) {
    GameObject& done = s.CreateObject("Done");
    Messy& messy = s.CreateObject("M").AddComponent<Messy>();
    messy.journal = &j;
    messy.done = &done;
    messy.loose = &s.CreateObject("Loose", &s.CreateObject("Later"));
    messy.loose->AddComponent<Probe>(&j, "loose");
  });
  AddScene(*w, "Two", [&](Scene& s) { s.CreateObject("T").AddComponent<Probe>(&j, "two"); });
  w->LoadScene("One");
  w->Step(1.0 / 60);
  Ref<Probe> loose = w->FindObjectOfType<Probe>();
  ASSERT_TRUE(loose);
  w->LoadScene("Two");
  EXPECT_EQ(w->ActiveScene()->Name(), "Two");
  // Moved into a tree already torn down: unregistered with it, without steps.
  EXPECT_FALSE(loose);
  EXPECT_EQ(Only(j, "loose.OnDestroy").size(), 0u);
  // Added to an object on its way out: never created, so it gets no steps at all.
  EXPECT_EQ(Only(j, "late.Awake").size() + Only(j, "late.OnDestroy").size(), 0u);
  EXPECT_EQ(w->ActiveScene()->Find("Debris"), nullptr);
  j.clear();
  w->Run(0.05);
  // The load queued from OnDestroy ran once, at the end of the first frame: a second "two" started.
  EXPECT_EQ(Only(j, ".Start"), (Journal{"two.Start", "two.Start"}));
  EXPECT_EQ(Only(j, ".OnDestroy"), (Journal{"two.OnDestroy"}));
  EXPECT_EQ(Only(j, ".Update").size(), 3u);
  EXPECT_EQ(w->FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(w->FindObjectsOfType<Messy>().size(), 0u);
}

}  // namespace
}  // namespace slammed::test
