// Scenes: singletons, background loads, objects that survive loads, hierarchy, transforms, copies.
#include <gtest/gtest.h>

#include "platform/engine/engine_test_util.h"
#include "platform/engine/singleton.h"

namespace slammed::test {
namespace {

using Journal = std::vector<std::string>;

// The id tells a test which instance the accessor answered, where comparing pointers would need
// each object at hand.
class Manager : public Component {
 public:
  int id = 0;
};

TEST(EngineScenes, InstanceIsCachedAndFoundAgainAfterASceneChangeOrADestroy) {
  auto w = MakeWorld();
  // The id is set after AddComponent returns. The scene builders below hold this lambda by
  // reference, so it has to stay in scope through the LoadScene calls that run them.
  auto add = [](Scene& s, const char* name, int id) { s.CreateObject(name).AddComponent<Manager>().id = id; };
  AddScene(*w, "One", [&](Scene& s) { add(s, "M1", 1); });
  AddScene(*w, "Two", [&](Scene& s) {
    add(s, "M2", 2);
    add(s, "M3", 3);
  });
  EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);
  try {
    // Require puts its argument in front of the message as the one asking. The expected text
    // spells out the type with its namespaces, so renaming or moving Manager changes it.
    SceneSingleton<Manager>::Require("Menu");
    ADD_FAILURE() << "no error";
  } catch (const MissingPartError& e) {
    EXPECT_STREQ(e.what(), "Menu: the loaded scenes have no test::(anonymous namespace)::Manager");
  }

  Scene& one = w->LoadScene("One");
  EXPECT_EQ(&SceneSingleton<Manager>::Require("Menu"), SceneSingleton<Manager>::Instance());
  // A fatal check, because the next line dereferences the pointer; the same pairing recurs below.
  ASSERT_NE(SceneSingleton<Manager>::Instance(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 1);
  // Cached: the search would no longer find it once hidden, the accessor still answers it.
  one.Find("M1")->SetActive(false);
  EXPECT_EQ(w->FindObjectOfType<Manager>(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 1);

  // Loading Two takes M1 away with its scene, so the cached answer has to go too. M2 and M3 are
  // both live and the first in scene order is answered.
  w->LoadScene("Two");
  ASSERT_NE(SceneSingleton<Manager>::Instance(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 2);

  w->Destroy(*w->ActiveScene()->Find("M2"));
  // A search by type already skips an object marked for destruction, as the stage with the
  // destroyed wheel object below shows, so this 2 is the cached pointer still being answered.
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 2);  // still there until the frame ends
  w->Step(1.0 / 60);
  ASSERT_NE(SceneSingleton<Manager>::Instance(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 3);

  w->Destroy(*w->ActiveScene()->Find("M3"));
  w->Step(1.0 / 60);
  EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);

  // A search that found none is not repeated, yet whatever could change its answer is seen.
  GameObject& hidden = w->CreateObject("Hidden");
  // Hidden before the component is added, so the new Manager is not active and the answer stays
  // null. Showing the object afterwards has to discard that remembered null.
  hidden.SetActive(false);
  hidden.AddComponent<Manager>().id = 4;
  EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);
  hidden.SetActive(true);
  ASSERT_NE(SceneSingleton<Manager>::Instance(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 4);
  GameObject& shut = w->CreateObject("Shut");
  // An inactive object with no Manager of its own, kept to serve as a hiding parent for Inner.
  shut.SetActive(false);
  w->Destroy(hidden);
  w->Step(1.0 / 60);
  EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);
  w->CreateObject("Inner").AddComponent<Manager>().id = 5;
  // Inner is created active and would be found by itself. Nothing asks in between, and moving it
  // under the inactive Shut hides it, so the null remembered from the check before still holds.
  w->ActiveScene()->Find("Inner")->SetParent(&shut);
  EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);
  w->CreateObject("Late").AddComponent<Manager>().id = 6;
  ASSERT_NE(SceneSingleton<Manager>::Instance(), nullptr);
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 6);
}

// The cache never answers another world's component: a newer world finds its own, or none.
TEST(EngineScenes, InstanceIsTheCurrentWorldsOwn) {
  auto older = MakeWorld();
  older->CreateScene("One").CreateObject("M").AddComponent<Manager>().id = 1;
  // This call fills the cache with the older world's component, which is what makes the null
  // expected from the newer world below a real test.
  ASSERT_EQ(SceneSingleton<Manager>::Instance()->id, 1);
  {
    auto newer = MakeWorld();
    newer->CreateScene("Two");
    EXPECT_EQ(SceneSingleton<Manager>::Instance(), nullptr);
    // The newer world has just answered null, so adding a component there must also undo a
    // remembered miss.
    newer->CreateObject("M").AddComponent<Manager>().id = 2;
    EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 2);
  }
  // The newer world ended with the block above and the older one is current again, so its own
  // component is answered rather than the dead world's.
  EXPECT_EQ(SceneSingleton<Manager>::Instance()->id, 1);
}

// Searches by type answer what a walk of the loaded scenes' active components finds, whether the
// type has no live component, one, or many, through every change that moves the answer.
class Part : public Component {};
// Derives from Part, so a search for Part must count wheels too; matching the exact type would not
// be enough.
class Wheel : public Part {};
// Not a Component, so a search for it has to cross over from the component to an unrelated base.
class Hook {
 public:
  virtual ~Hook() = default;
};
// Counts as a Hook but not as a Part, whatever its name suggests.
class HookedPart : public Component, public Hook {};

// The reference answer, built without the typed search: a dynamic_cast on each active component,
// which also reaches bases such as Hook. The callback returns true to carry on to the next
// component.
template <class T>
std::vector<T*> Walk(const World& w) {
  std::vector<T*> out;
  w.ForEachActiveComponent([&](Component& c) {
    if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
    return true;
  });
  return out;
}

// The count is given by hand so that a walk and a search that are wrong in the same way still
// fail. The vectors are compared whole, so order matters as well as content, and the single search
// must give the first of them, or null.
template <class T>
void ExpectSearchesMatchTheWalk(const World& w, const std::string& stage, std::size_t expected) {
  const std::vector<T*> walked = Walk<T>(w);
  EXPECT_EQ(walked.size(), expected) << stage;
  EXPECT_EQ(w.FindObjectsOfType<T>(), walked) << stage;
  EXPECT_EQ(w.FindObjectOfType<T>(), walked.empty() ? nullptr : walked.front()) << stage;
}

TEST(EngineScenes, SearchesByTypeFindWhatAWalkFindsForNoneOneOrManyLiveComponents) {
  auto w = MakeWorld();
  AddScene(*w, "Garage", [](Scene& s) {
    s.CreateObject("Front");
    s.CreateObject("Back");
  });
  AddScene(*w, "Empty", [](Scene&) {});
  Scene& garage = w->LoadScene("Garage");
  GameObject& front = *garage.Find("Front");
  GameObject& back = *garage.Find("Back");
  // These point at components that die in the course of the stages. A Ref tests false once its
  // target is gone, which the last two checks rely on.
  Ref<Wheel> rear;
  Ref<Part> spare, second;
  struct Stage {
    std::string what;
    std::function<void()> change;
    // A wheel adds one to both parts and wheels, since Wheel is a Part.
    std::size_t parts, wheels, hooks;  // what the walk finds afterwards
  };
  const std::vector<Stage> stages = {
      {"nothing yet", [] {}, 0, 0, 0},
      {"one on a hidden object", [&] {
         // The parent is hidden first, so the wheel sits on a child hidden only through its
         // parent, and none of the counts move.
         back.SetActive(false);
         rear = &garage.CreateObject("Axle", &back).AddComponent<Wheel>();
       }, 0, 0, 0},
      {"the object shown", [&] { back.SetActive(true); }, 1, 1, 0},
      {"two earlier in scene order, created later", [&] {
         // Front comes before Back in the scene, so the walk gives spare, second, rear although
         // rear was created first: three parts, one of them a wheel.
         spare = &front.AddComponent<Part>();
         second = &front.AddComponent<Part>();
       }, 3, 1, 0},
      {"the first of them destroyed", [&] {
         w->Destroy(*spare);
         w->Step(1.0 / 60);
       }, 2, 1, 0},
      {"the only wheel's object destroyed, before the frame ends", [&] { w->Destroy(back); }, 1, 0, 0},
      {"the frame ended", [&] { w->Step(1.0 / 60); }, 1, 0, 0},
      {"one built in a scene that is never loaded", [&] {
         // The checks sit inside the builder so that they run while the detached scene holds
         // Loose. Second is then the one Part to be found, and no Wheel.
         w->BuildDetached("Scratch", [&](Scene& scratch) {
           scratch.CreateObject("Loose").AddComponent<Wheel>();
           ExpectSearchesMatchTheWalk<Part>(*w, "inside the detached build", 1);
           ExpectSearchesMatchTheWalk<Wheel>(*w, "inside the detached build", 0);
         });
       }, 1, 0, 0},
      {"one moved to the persistent scene", [&] {
         // The object starts in the active scene and is then moved. Its Wheel joins second to make
         // two parts; its HookedPart adds to hooks alone. Loading Empty next removes second and
         // leaves 1, 1, 1.
         GameObject& kept = w->CreateObject("Kept");
         kept.AddComponent<Wheel>();
         kept.AddComponent<HookedPart>();
         w->DontDestroyOnLoad(kept);
       }, 2, 1, 1},
      {"another scene loaded", [&] { w->LoadScene("Empty"); }, 1, 1, 1},
  };
  // Each stage starts from what the one before left, so adding, dropping or reordering stages
  // shifts the counts of the later ones.
  for (const Stage& stage : stages) {
    stage.change();
    ExpectSearchesMatchTheWalk<Part>(*w, stage.what, stage.parts);
    ExpectSearchesMatchTheWalk<Wheel>(*w, stage.what, stage.wheels);
    ExpectSearchesMatchTheWalk<Hook>(*w, stage.what, stage.hooks);
  }
  EXPECT_FALSE(rear);
  EXPECT_FALSE(second);  // gone with its scene
}

// While a scene goes, the roots waiting their turn are out of the scene's reach, and those already
// torn down are gone: a search from a destroy step finds what the walk finds there, the wheel kept
// in the persistent scene alone, and so does a search once the scene is gone.
TEST(EngineScenes, SearchesFromATeardownStepFindWhatAWalkFinds) {
  struct Findings {
    Wheel* found = nullptr;
    std::vector<Wheel*> all, walked;
  };
  struct Seeker : Component {
    // Runs in the middle of the scene's teardown. The walk is taken at the same moment, as the
    // searches can only be compared with the state they saw.
    void OnDestroy() override {
      out->found = world().FindObjectOfType<Wheel>();
      out->all = world().FindObjectsOfType<Wheel>();
      out->walked = Walk<Wheel>(world());
    }
    Findings* out = nullptr;
  };
  // Declared before the world, so it is destroyed after it, and the seeker's pointer stays valid
  // even if a failed check ends the test early.
  Findings seen;
  auto w = MakeWorld();
  AddScene(*w, "Garage", [&](Scene& s) {
    s.CreateObject("Before").AddComponent<Wheel>();  // torn down before the seeker's step
    s.CreateObject("Seeker").AddComponent<Seeker>().out = &seen;
    // Still waiting its turn when the seeker is torn down, so it must not be found either.
    s.CreateObject("After").AddComponent<Wheel>();
  });
  AddScene(*w, "Empty", [](Scene&) {});
  w->LoadScene("Garage");
  GameObject& kept = w->CreateObject("Kept");
  Wheel& keptWheel = kept.AddComponent<Wheel>();
  w->DontDestroyOnLoad(kept);
  ASSERT_EQ(w->FindObjectsOfType<Wheel>().size(), 3u);
  w->LoadScene("Empty");
  // The walk itself is checked against the known wheel first; otherwise the comparison of all with
  // walked could hold with both wrong.
  EXPECT_EQ(seen.walked, std::vector<Wheel*>{&keptWheel});
  EXPECT_EQ(seen.found, &keptWheel);
  EXPECT_EQ(seen.all, seen.walked);
  EXPECT_EQ(w->FindObjectOfType<Wheel>(), &keptWheel);
  EXPECT_EQ(w->FindObjectsOfType<Wheel>(), std::vector<Wheel*>{&keptWheel});
}

// Starts a background load and reads it every frame, as the loading bar does.
class LoadingBar : public Component {
 public:
  // The load must be stored before the routine starts: StartRoutine runs the first step of Poll at
  // once, and that step dereferences it. This also puts the first reading, 0, in the frame that
  // starts the load.
  void Start() override {
    load = world().LoadSceneAsync("Map");
    StartRoutine(Poll());
  }
  Routine Poll() {
    while (!load->IsDone()) {
      seen->push_back(load->Progress());
      co_await NextFrame{};
    }
    seen->push_back(-1);  // never reached: the routine ends with its scene
  }
  std::shared_ptr<const SceneLoad> load;
  std::vector<float>* seen = nullptr;
};

TEST(EngineScenes, BackgroundLoadRisesOverFramesThenSwapsScenesKeepingPersistentObjects) {
  Journal j;
  auto w = MakeWorld({.sceneLoadFrames = 4});
  std::vector<float> seen;
  LoadingBar* bar = nullptr;
  AddScene(*w, "Menu", [&](Scene& s) {
    GameObject& ui = s.CreateObject("UI");
    ui.AddComponent<Probe>(&j, "menu");
    bar = &ui.AddComponent<LoadingBar>();
    bar->seen = &seen;
    GameObject& ads = s.CreateObject("Ads");
    ads.AddComponent<Probe>(&j, "ads");
    // Called while Menu is still being built; the object is afterwards found in the persistent
    // scene and outlives the swap to Map.
    w->DontDestroyOnLoad(ads);
  });
  AddScene(*w, "Map", [&](Scene& s) { s.CreateObject("Track").AddComponent<Probe>(&j, "map"); });
  w->LoadScene("Menu");
  Ref<GameObject> ads = w->PersistentScene().Find("Ads");
  ASSERT_TRUE(ads);

  w->Step(1.0 / 60);  // the bar starts the load
  // Copied while the bar lives. The raw pointer bar dangles once Menu is gone, but the shared
  // handle can still be read after the swap.
  std::shared_ptr<const SceneLoad> load = bar->load;
  ASSERT_TRUE(load);
  // Frame 1 was the step above. The checks come before each step, so the last pass sees the state
  // after frame 4, and the fifth step makes the swap.
  for (int frame = 2; frame <= 5; ++frame) {
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(w->ActiveScene()->Name(), "Menu");
    EXPECT_EQ(w->ActiveScene()->Find("Track"), nullptr);
    w->Step(1.0 / 60);
  }
  // Four load frames share the first 0.9, so each adds 0.9 / 4 = 0.225. The routine reads 0.9 in
  // frame 5 and the swap follows in that same step, so 1.0 shows only on the handle.
  EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.225f, 0.45f, 0.675f, 0.9f}));
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(load->Progress(), 1.0f);
  EXPECT_EQ(w->ActiveScene()->Name(), "Map");
  EXPECT_NE(w->ActiveScene()->Find("Track"), nullptr);
  EXPECT_EQ(Only(j, "menu.OnDisable").size(), 1u);
  EXPECT_EQ(Only(j, "menu.OnDestroy").size(), 1u);
  EXPECT_EQ(Only(j, "map.Awake").size(), 1u);

  j.clear();
  w->Step(1.0 / 60);
  EXPECT_TRUE(ads);
  // Map's Awake ran during the swap, but its Start waits for this next frame and precedes the
  // updates. The persistent object updates before those of the active scene.
  EXPECT_EQ(j, (Journal{"map.Start", "ads.Update", "map.Update"}));
  EXPECT_THROW(w->LoadSceneAsync("Nowhere"), ContentError);
  EXPECT_THROW(w->LoadScene("Nowhere"), ContentError);
}

TEST(EngineScenes, ChildrenByIndexAndObjectsByPath) {
  auto w = MakeWorld();
  Scene& s = w->CreateScene("S");
  GameObject& root = s.CreateObject("Root");
  s.CreateObject("A", &root);
  GameObject& b = s.CreateObject("B", &root);
  GameObject& c = s.CreateObject("C", &b);
  // Direct children only: A and B count, C under B does not.
  EXPECT_EQ(root.ChildCount(), 2);
  EXPECT_EQ(&root.Child(1), &b);
  // Just below the range, the count itself, and far beyond it.
  for (int bad : {-1, 2, 1000}) EXPECT_THROW(root.Child(bad), IndexOutOfRangeError) << bad;
  EXPECT_THROW(c.Child(0), IndexOutOfRangeError);
  EXPECT_EQ(root.Find("B/C"), &c);
  EXPECT_EQ(root.Find("B/X"), nullptr);
  EXPECT_EQ(root.Find("C"), nullptr);  // paths start at the children
  EXPECT_EQ(s.Find("Root/B/C"), &c);
  EXPECT_EQ(s.Find("B"), nullptr);
  EXPECT_EQ(c.Path(), "Root/B/C");
  // Root is an ancestor of C, so this move would close a loop in the hierarchy and is refused.
  EXPECT_THROW(root.SetParent(&c), GameError);
}

// An object keeps its components in the order attached, past the few it holds in place and across
// removals from the middle, and its steps reach them in that order.
TEST(EngineScenes, ComponentsKeepTheirOrderAsTheyGrowAndGo) {
  Journal journal;
  auto w = MakeWorld();
  GameObject& o = w->CreateScene("S").CreateObject("O");
  std::vector<Probe*> probes;
  for (const char* label : {"a", "b", "c", "d", "e"}) probes.push_back(&o.AddComponent<Probe>(&journal, label));
  auto labels = [&] {
    std::string out;
    // The cast is unchecked and holds because this object is given nothing but Probes.
    for (auto& c : o.Components()) out += static_cast<Probe&>(*c).Label();
    return out;
  };
  EXPECT_EQ(labels(), "abcde");
  EXPECT_EQ(o.GetComponents<Probe>(), probes);
  // Both removals land at the end of the same step, so b and d leave together. Their entries in
  // probes dangle from then on and must not be dereferenced.
  w->Destroy(*probes[1]);
  w->Destroy(*probes[3]);
  w->Step(1.0 / 60);
  EXPECT_EQ(labels(), "ace");
  EXPECT_EQ(o.GetComponent<Probe>(), probes[0]);
  journal.clear();
  w->Destroy(o);
  w->Step(1.0 / 60);
  // A destroyed object still gets its Update in its last frame. All its components are then
  // disabled before the first of them is destroyed.
  EXPECT_EQ(journal, (Journal{"a.Update", "c.Update", "e.Update", "a.OnDisable", "c.OnDisable", "e.OnDisable", "a.OnDestroy", "c.OnDestroy", "e.OnDestroy"}));
}

// Rotations bring in rounding, so the coordinates are compared within a tolerance.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(EngineScenes, WorldTransformFollowsParentRotationAndScale) {
  auto w = MakeWorld();
  Scene& s = w->CreateScene("S");
  GameObject& g = s.CreateObject("G");
  g.SetLocalPosition({10, 0, 0});
  g.SetLocalScale({2, 1, 1});
  GameObject& p = s.CreateObject("P", &g);
  p.SetLocalPosition({0, 0, 1});
  p.SetLocalRotation(Quat::Yaw(90));  // +x turns to -z
  GameObject& c = s.CreateObject("C", &p);
  c.SetLocalPosition({1, 0, 2});

  // P turns (1, 0, 2) into (2, 0, -1), moves it to (2, 0, 0); G then stretches x and moves it.
  ExpectNear(c.Position(), {14, 0, 0});
  // P's own rotation does not move P: G doubles its x of 0 and adds 10, leaving z at 1.
  ExpectNear(p.Position(), {10, 0, 1});
  // Forward is +z, which a yaw of 90 turns to +x; G's stretch along x does not tilt it.
  ExpectNear(c.Forward(), {1, 0, 0});
  EXPECT_NEAR(c.Rotation().YawDegrees(), 90, 1e-3);

  c.SetPosition({3, 4, 5});
  ExpectNear(c.Position(), {3, 4, 5});
  c.SetRotation(Quat::Yaw(30));
  EXPECT_NEAR(c.Rotation().YawDegrees(), 30, 1e-3);
  // The parent already contributes 90 degrees, so a world yaw of 30 is stored as 30 - 90 = -60.
  EXPECT_NEAR(c.LocalRotation().YawDegrees(), -60, 1e-3);
  ExpectNear(g.InverseTransformPoint(g.TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(EngineScenes, InstantiateFromResourcesRunsCreationStepsOfTheCopy) {
  Journal j;
  auto w = MakeWorld();
  w->Resources().Register("Carros/Fusca", std::make_shared<LambdaObjectTemplate>(
                                              [&](Scene& s, GameObject* parent) -> GameObject& {
                                                GameObject& car = s.CreateObject("Fusca", parent);
                                                car.AddComponent<Probe>(&j, "body");
                                                // The -1 puts the wheel's steps ahead of the body's,
                                                // although the body is created first.
                                                s.CreateObject("Roda", &car).AddComponent<Probe>(&j, "wheel", -1);
                                                return car;
                                              }));
  w->Resources().Register("Carros/Broken", std::make_shared<LambdaObjectTemplate>(
                                               [&](Scene& s, GameObject* parent) -> GameObject& {
                                                 // Half is created before the throw, so Instantiate
                                                 // has something to clear away when the template
                                                 // fails.
                                                 s.CreateObject("Half", parent).AddComponent<Probe>(&j, "half");
                                                 throw MissingPartError("no wheels");
                                               }));
  Scene& s = w->CreateScene("Map");
  GameObject& spawn = s.CreateObject("Spawn");
  GameObject& a = w->Instantiate("Carros/Fusca");
  // The steps wait until the whole copy is built, which lets the later-created wheel go first.
  // Each component gets its Awake and OnEnable together.
  EXPECT_EQ(j, (Journal{"wheel.Awake", "wheel.OnEnable", "body.Awake", "body.OnEnable"}));
  GameObject& b = w->Instantiate("Carros/Fusca", &spawn);
  EXPECT_NE(&a, &b);
  EXPECT_EQ(b.Parent(), &spawn);
  EXPECT_EQ(b.Child(0).Name(), "Roda");
  j.clear();
  w->Step(1.0 / 60);
  // Two copies with two probes each.
  EXPECT_EQ(Only(j, ".Start").size(), 4u);

  j.clear();
  EXPECT_THROW(w->Instantiate("Carros/Nada"), ContentError);
  // The template's own error reaches the caller unchanged, unlike an unknown path, which gives
  // ContentError.
  EXPECT_THROW(w->Instantiate("Carros/Broken"), MissingPartError);
  EXPECT_EQ(s.Roots().size(), 2u);  // Spawn and the first copy: the broken one left nothing
  w->Step(1.0 / 60);
  EXPECT_EQ(Only(j, "half.Awake").size(), 0u);
  EXPECT_EQ(w->FindObjectsOfType<Probe>().size(), 4u);

  // A copy made while a scene is built waits for the whole scene: its steps come in scene order.
  AddScene(*w, "Garage", [&](Scene& g) {
    g.CreateObject("Early").AddComponent<Probe>(&j, "early", -5);
    // The copy joins the scene being built, between Early and Late.
    w->Instantiate("Carros/Fusca");
    g.CreateObject("Late").AddComponent<Probe>(&j, "late");
  });
  j.clear();
  w->LoadScene("Garage");
  // Early at -5 and wheel at -1 come first, then body and late in scene order. Filtering on Awake
  // leaves out what Map's teardown wrote to the journal during the same load.
  EXPECT_EQ(Only(j, ".Awake"), (Journal{"early.Awake", "wheel.Awake", "body.Awake", "late.Awake"}));
}

}  // namespace
}  // namespace slammed::test
