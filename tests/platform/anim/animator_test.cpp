// Animator parameters and warnings, trigger transitions, clip events at their times, content form.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/types.h"
#include "platform/core/log.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"

namespace slammed {
namespace {

// Receives animation events: records the game time and argument of each.
class EventProbe : public Component {
 public:
  void Hit() { hits.push_back({world().Time(), 0}); }
  void HitWith(int n) { hits.push_back({world().Time(), n}); }
  struct Call {
    double time;
    int arg;
  };
  std::vector<Call> hits;
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    Registry::Global().Type<EventProbe>("EventProbe").Handler("Hit", &EventProbe::Hit).Handler("HitWith", &EventProbe::HitWith);
    scene = &world.CreateScene("Map");
  }

  // A wheel-like controller (float parameters) with a light-bar layer (trigger into a clip).
  static std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Roda";
    c->parameters = {{"aro", AnimatorParameterType::Float, 0.25f},
                     {"tala", AnimatorParameterType::Float, 0},
                     {"giroflex", AnimatorParameterType::Trigger, 0}};
    c->clips = {{"Idle", 1, true, {}}, {"Lights", 1, false, {}}};
    c->states = {{"Idle", "Idle", 1, ""}, {"Lights", "Lights", 1, "Idle"}};
    c->transitions = {{"Idle", "Lights", "giroflex"}};
    c->defaultState = "Idle";
    return c;
  }

  static AnimationEvent OnSelf(float time, int arg) {
    AnimationEvent e;
    e.time = time;
    e.binding.type = "EventProbe";
    e.binding.handler = "HitWith";
    e.binding.arg = arg;
    e.ownObject = true;
    return e;
  }

  World world{std::make_unique<MemoryPrefStore>()};
  Scene* scene = nullptr;
};

TEST_F(AnimatorTest, FloatParametersByNameAndUnknownNamesWarnOncePerName) {
  auto& anim = scene->CreateObject("FL").AddComponent<Animator>();
  anim.SetController(Controller());
  EXPECT_FLOAT_EQ(anim.GetFloat("aro"), 0.25f) << "controller default";
  CapturingLogSink log;
  anim.SetFloat("aro", 0.8f);
  anim.SetFloat("Aro", 1);  // names are case-sensitive
  anim.SetFloat("Aro", 2);
  anim.SetFloat("fora", 1);
  anim.SetFloat("giroflex", 1);  // a trigger is not a float
  EXPECT_FLOAT_EQ(anim.GetFloat("aro"), 0.8f);
  EXPECT_EQ(anim.GetFloat("Aro"), 0.0f);
  EXPECT_EQ(anim.GetFloat("giroflex"), 0.0f) << "a trigger reads as no float";
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  EXPECT_EQ(log.CountContaining("Parameter 'Aro' does not exist."), 1u);
  EXPECT_EQ(log.CountContaining("Parameter 'fora' does not exist."), 1u);
  EXPECT_EQ(log.CountContaining("\"FL\""), 3u) << "the warning names the object";

  // Values set while disabled are kept; the state does not advance while disabled.
  world.Step(0.5);
  anim.SetEnabled(false);
  anim.SetFloat("tala", 0.4f);
  world.Step(0.5);
  EXPECT_DOUBLE_EQ(anim.StateTime(), 0.5);
  anim.SetEnabled(true);
  EXPECT_FLOAT_EQ(anim.GetFloat("tala"), 0.4f);
  EXPECT_FLOAT_EQ(anim.GetFloat("aro"), 0.8f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByItsTransitionAndTheClipMovesOnWhenItEnds) {
  auto& anim = scene->CreateObject("SkinItem").AddComponent<Animator>();
  anim.SetController(Controller());
  world.Step(0.1);
  EXPECT_EQ(anim.CurrentState(), "Idle");
  anim.SetTrigger("giroflex");
  EXPECT_TRUE(anim.IsTriggerSet("giroflex"));
  world.Step(0.1);
  EXPECT_EQ(anim.CurrentState(), "Lights");
  EXPECT_FALSE(anim.IsTriggerSet("giroflex")) << "consumed";
  // No transition leaves Lights on the trigger: it stays set until Lights ends and Idle takes it.
  anim.SetTrigger("giroflex");
  world.Step(0.5);
  EXPECT_EQ(anim.CurrentState(), "Lights");
  EXPECT_TRUE(anim.IsTriggerSet("giroflex"));
  world.Step(0.5);  // Lights ends at 1 s (0.1 + 0.5 + 0.5 > 1) and moves on to Idle
  EXPECT_EQ(anim.CurrentState(), "Idle");
  world.Step(0.1);
  EXPECT_EQ(anim.CurrentState(), "Lights");

  CapturingLogSink log;
  anim.SetTrigger("sirene");
  anim.SetTrigger("sirene");
  EXPECT_EQ(log.CountContaining("Parameter 'sirene' does not exist."), 1u);
}

TEST_F(AnimatorTest, ClipEventsFireOnceAsPlaybackPassesTheirTime) {
  auto c = Controller();
  c->clips[1].events = {OnSelf(0.45f, 2), OnSelf(0, 1)};   // non-looping, unsorted on purpose
  c->clips[0].events = {OnSelf(0.5f, 7)};                  // looping, length 1
  GameObject& obj = scene->CreateObject("Intro");
  auto& probe = obj.AddComponent<EventProbe>();
  auto& anim = obj.AddComponent<Animator>();
  anim.SetController(c);
  anim.Play("Lights");
  for (int i = 0; i < 10; ++i) world.Step(0.1);  // Lights plays 0..1 s, then Idle from 1 s
  ASSERT_EQ(probe.hits.size(), 2u);
  EXPECT_EQ(probe.hits[0].arg, 1);  // at 0, on the first frame
  EXPECT_NEAR(probe.hits[0].time, 0.1, 1e-9);
  EXPECT_EQ(probe.hits[1].arg, 2);  // the frame that passes 0.45 s
  EXPECT_NEAR(probe.hits[1].time, 0.5, 1e-9);

  // The looping Idle clip fires its 0.5 s event once per cycle, also when a frame spans cycles.
  probe.hits.clear();
  for (int i = 0; i < 20; ++i) world.Step(0.1);  // Idle time 0..2
  world.Step(3.0);                              // Idle time 2..5: cycles 2, 3, 4
  ASSERT_EQ(probe.hits.size(), 5u);
  for (auto& h : probe.hits) EXPECT_EQ(h.arg, 7);
}

TEST_F(AnimatorTest, ControllerReadsFromContentWithEventTargetsAndRejectsBrokenReferences) {
  GameObject& car = scene->CreateObject("Car");
  GameObject& bar = scene->CreateObject("Bar", &car);
  auto& carProbe = car.AddComponent<EventProbe>();
  auto& barProbe = bar.AddComponent<EventProbe>();
  auto& anim = bar.AddComponent<Animator>();
  ObjectPathResolver resolver(car);
  Json j = Json::parse(R"({"name": "GiroFlex",
     "parameters": [{"name": "giroflex", "type": "trigger"}, {"name": "speed", "type": "float", "default": 2}],
     "clips": [{"name": "Off", "length": 1, "loop": true},
               {"name": "On", "length": 0.5, "events": [{"time": 0.2, "type": "EventProbe", "handler": "Hit"},
                                                        {"time": 0.2, "target": ".", "type": "EventProbe", "handler": "HitWith", "arg": 5}]}],
     "states": [{"name": "Off", "clip": "Off"}, {"name": "On", "clip": "On", "next": "Off"}],
     "transitions": [{"from": "", "to": "On", "trigger": "giroflex"}],
     "default": "Off"})");
  Registry::Global().SetField(anim, "controller", j, resolver);
  EXPECT_FLOAT_EQ(anim.GetFloat("speed"), 2.0f);
  Registry::Global().Call(anim, "SetTrigger", std::string("giroflex"));
  world.Run(1.0, 10);
  ASSERT_EQ(barProbe.hits.size(), 1u) << "no target: the animator's own object";
  ASSERT_EQ(carProbe.hits.size(), 1u) << "target \".\": the root being built";
  EXPECT_EQ(carProbe.hits[0].arg, 5);
  EXPECT_EQ(anim.CurrentState(), "Off");

  // The dump reads back into an equal controller.
  auto& anim2 = bar.AddComponent<Animator>();
  Registry::Global().SetField(anim2, "controller", Registry::Global().Dump(anim)["controller"], resolver);
  EXPECT_EQ(anim2.Controller()->ToJson(), anim.Controller()->ToJson());

  for (const char* bad : {
           R"({"states": [{"name": "A", "clip": "missing"}]})",
           R"({"states": [{"name": "A"}], "default": "B"})",
           R"({"parameters": [{"name": "t", "type": "float"}], "states": [{"name": "A"}],
               "transitions": [{"to": "A", "trigger": "t"}]})",
           R"({"clips": [{"name": "C", "events": [{"time": 0, "type": "EventProbe"}]}]})",
           R"({"clips": [{"name": "C", "events": [{"time": 0, "target": "Nowhere", "type": "T", "handler": "H"}]}]})",
           R"({"parameters": [{"name": "x", "type": "bool"}]})",
           R"({"layers": []})"})
    EXPECT_THROW(Registry::Global().SetField(anim2, "controller", Json::parse(bad), resolver), FieldError) << bad;
}

}  // namespace
}  // namespace slammed
