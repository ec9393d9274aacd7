// The type registry: scene-settable fields by name, handlers by name, and event bindings.
#include <gtest/gtest.h>

#include "platform/engine/engine_test_util.h"
#include "platform/engine/event.h"

namespace slammed::test {
namespace {

// A widget that passes itself to the handlers it is bound to.
class Knob : public Component {
 public:
  float value = 0;
};

// A plain record, not a component. It is registered through a pair of member pointers, so the
// dotted name "rodas.tamanho" reaches Tuning::rodas and then Rodas::tamanho.
struct Rodas {
  float tamanho = 0;
  int modelo = 0;
};

// Has one field for each kind of value the tests set by name. Its handlers do nothing but append
// to calls, so one vector shows which ran, in what order and with what argument.
class Tuning : public Component {
 public:
  int count = 0;
  float gain = 0;
  bool on = false;
  std::string label;
  Color tint;
  std::vector<int> marks;
  Rodas rodas;
  Ref<GameObject> alvo;
  Ref<Knob> knob;

  void Reset() { calls.push_back("Reset"); }
  void SetCount(int v) { calls.push_back("SetCount " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so 0.25f is journaled as "SetGain 0.250000";
  // the expected strings depend on that.
  void SetGain(float v) { calls.push_back("SetGain " + std::to_string(v)); }
  void SetOn(bool v) { calls.push_back(v ? "SetOn true" : "SetOn false"); }
  void SetLabel(const std::string& v) { calls.push_back("SetLabel " + v); }
  // Takes a reference, so the registry has to refuse a null or wrongly typed component before it
  // gets here.
  void ReadKnob(Knob& k) { calls.push_back("ReadKnob " + std::to_string(k.value)); }
  std::vector<std::string> calls;
};

class SportTuning : public Tuning {
 public:
  int boost = 0;
};

// Runs again for each test of the fixture, against the one global registry. That works because a
// name registered twice replaces its entry instead of adding a second.
void RegisterTypes() {
  Registry& r = Registry::Global();
  r.Type<Knob>("Knob").Field("value", &Knob::value);
  r.Type<Tuning>("Tuning")
      .Field("count", &Tuning::count)
      .Field("gain", &Tuning::gain)
      .Field("on", &Tuning::on)
      .Field("label", &Tuning::label)
      .Field("tint", &Tuning::tint)
      .Field("marks", &Tuning::marks)
      .Field("rodas.tamanho", &Tuning::rodas, &Rodas::tamanho)
      .Field("rodas.modelo", &Tuning::rodas, &Rodas::modelo)
      .Field("alvo", &Tuning::alvo)
      .Field("knob", &Tuning::knob)
      .Handler("Reset", &Tuning::Reset)
      .Handler("SetCount", &Tuning::SetCount)
      .Handler("SetGain", &Tuning::SetGain)
      .Handler("SetOn", &Tuning::SetOn)
      .Handler("SetLabel", &Tuning::SetLabel)
      .Handler("ReadKnob", &Tuning::ReadKnob);
  // Registers just its own field. Whatever else is reachable on a SportTuning by name comes
  // through the link to Tuning.
  r.Type<SportTuning>("SportTuning").Base<Tuning>().Field("boost", &SportTuning::boost);
}

class EngineRegistry : public testing::Test {
 protected:
  EngineRegistry() {
    RegisterTypes();
    root = &scene.CreateObject("Root");
    // The inner call is an argument, so Wheels exists before Front is made under it, giving the
    // path Root/Wheels/Front.
    front = &scene.CreateObject("Front", &scene.CreateObject("Wheels", root));
    knob = &scene.CreateObject("Dial").AddComponent<Knob>();
    knob->value = 0.3f;
    tuning = &root->AddComponent<Tuning>();
  }
  // Members are initialized in declaration order, before the constructor body: world has to stay
  // above scene, which is created from it.
  std::unique_ptr<World> world = MakeWorld();
  Scene& scene = world->CreateScene("S");
  GameObject* root;
  GameObject* front;
  Knob* knob;
  Tuning* tuning;
  Registry& reg = Registry::Global();
};

TEST_F(EngineRegistry, FieldsAreSetByNameIncludingNestedOnesAndReferencesByPath) {
  ObjectPathResolver at(*root);
  reg.SetField(*tuning, "count", 7, at);
  // The number arrives as a double and lands in a float. 0.5 and 17.5 are exact in both, so the
  // comparisons below can be exact.
  reg.SetField(*tuning, "gain", 0.5, at);
  reg.SetField(*tuning, "on", true, at);
  reg.SetField(*tuning, "label", "x", at);
  // Three components are enough for a colour; alpha is then 1, and Dump writes back four.
  reg.SetField(*tuning, "tint", Json::array({1, 0, 0}), at);
  reg.SetField(*tuning, "marks", Json::array({3, 1}), at);
  reg.SetField(*tuning, "rodas.tamanho", 17.5, at);
  reg.SetField(*tuning, "alvo", "Wheels/Front", at);  // below the root
  reg.SetField(*tuning, "knob", "Dial", at);          // a root of the scene
  EXPECT_EQ(tuning->rodas.tamanho, 17.5f);
  EXPECT_EQ(tuning->alvo.get(), front);
  EXPECT_EQ(tuning->knob.get(), knob);
  EXPECT_EQ(tuning->tint, (Color{1, 0, 0, 1}));

  const Json dump = reg.Dump(*tuning);
  // References are written as full paths from the scene's root, so "Wheels/Front" comes out as
  // "Root/Wheels/Front". The dotted fields are gathered into one "rodas" object, including modelo,
  // which was not set.
  EXPECT_EQ(dump, Json::parse(R"({"count": 7, "gain": 0.5, "on": true, "label": "x", "tint": [1, 0, 0, 1],
      "marks": [3, 1], "rodas": {"tamanho": 17.5, "modelo": 0}, "alvo": "Root/Wheels/Front", "knob": "Dial"})"));

  // What Dump writes reads back, nested records included.
  auto& copy = scene.CreateObject("Copy").AddComponent<Tuning>();
  // Here "rodas" arrives as a whole object instead of dotted names, so SetField has to accept both
  // forms. "Root/Wheels/Front" must resolve from the scene's roots, since Root has no child called
  // Root.
  for (auto& [key, value] : dump.items()) reg.SetField(copy, key, value, at);
  EXPECT_EQ(reg.Dump(copy), dump);

  reg.SetField(*tuning, "alvo", nullptr, at);
  EXPECT_FALSE(tuning->alvo);
}

TEST_F(EngineRegistry, BadFieldValuesThrowAndLeaveTheFieldAlone) {
  ObjectPathResolver at(*root);
  // Starts away from zero, so a failed set that reset the field would show up.
  tuning->count = 7;
  // Each value fails for its own reason: 3000000000 is above the int maximum of 2147483647, 1e300
  // is beyond float's range of about 3.4e38, and 1 is not taken as a bool. In marks the first
  // element is good and the second bad, so storing elements as they are read would leave a 1
  // behind.
  const std::vector<std::pair<std::string, Json>> bad{
      {"count", 1.5},           {"count", "7"},
      {"count", 3000000000LL},  {"gain", "x"},
      {"gain", 1e300},          {"on", 1},
      {"tint", {1, 2}},         {"marks", {1, "a"}},
      {"alvo", "Nowhere"},      {"knob", "Wheels/Front"},  // an object without a Knob
      {"nosuch", 1},            {"rodas", {{"nosuch", 1}}},
  };
  for (auto& [field, value] : bad) EXPECT_THROW(reg.SetField(*tuning, field, value, at), FieldError) << field << value;
  EXPECT_EQ(tuning->count, 7);
  EXPECT_EQ(tuning->gain, 0.0f);
  EXPECT_TRUE(tuning->marks.empty());
}

TEST_F(EngineRegistry, HandlersTakeTheirArgumentKindAndRefuseOthers) {
  // std::monostate means that the call carries no argument.
  reg.Call(*tuning, "Reset", std::monostate{});
  reg.Call(*tuning, "SetCount", 3);
  reg.Call(*tuning, "SetGain", 0.25f);
  reg.Call(*tuning, "SetGain", 2);  // a whole number is a number
  reg.Call(*tuning, "SetOn", true);
  reg.Call(*tuning, "SetLabel", std::string("hi"));
  reg.Call(*tuning, "ReadKnob", static_cast<Component*>(knob));
  EXPECT_EQ(tuning->calls, (std::vector<std::string>{"Reset", "SetCount 3", "SetGain 0.250000", "SetGain 2.000000",
                                                     "SetOn true", "SetLabel hi", "ReadKnob 0.300000"}));

  // Conversion goes one way: a float handler took the whole number 2 above, but an int handler
  // refuses 1.5f. A component travels as a base pointer and is checked by its real type, so a
  // Tuning is refused where a Knob is needed, and so is null.
  const std::vector<std::pair<std::string, HandlerArg>> wrong{
      {"SetCount", 1.5f},   {"SetCount", std::monostate{}}, {"SetOn", 1},
      {"SetLabel", 3},      {"ReadKnob", static_cast<Component*>(tuning)},           {"ReadKnob", static_cast<Component*>(nullptr)},
      {"NoSuch", std::monostate{}},
  };
  for (auto& [handler, arg] : wrong)
    EXPECT_THROW(reg.Call(*tuning, handler, arg), GameError) << handler << " " << DescribeArg(arg);
  // Still the seven calls made before the loop, so no refused call reached a handler.
  EXPECT_EQ(tuning->calls.size(), 7u);

  // A registered base lends its fields and handlers.
  auto& sport = scene.CreateObject("Sport").AddComponent<SportTuning>();
  reg.Call(sport, "SetCount", 4);
  EXPECT_EQ(sport.calls, (std::vector<std::string>{"SetCount 4"}));
  // One dump holds the derived type's own field next to those of its base.
  EXPECT_EQ(reg.Dump(sport)["boost"], 0);
  EXPECT_EQ(reg.Dump(sport)["count"], 0);
}

TEST_F(EngineRegistry, EventRunsBindingsThenListenersAndHandsTheSenderToComponentHandlers) {
  Event<float> changed;  // a slider's value-changed event
  // With no arg of its own, the binding passes on the event's value, 0.75.
  changed.AddBinding({.target = *root, .type = "Tuning", .handler = "SetGain"});
  // This handler wants a component, so it gets the sender instead of the event's value and reads
  // the knob's own 0.3.
  changed.AddBinding({.target = *root, .type = "Tuning", .handler = "ReadKnob"});
  // A fixed arg takes the place of the event's value; SetCount could not have accepted 0.75.
  changed.AddBinding({.target = *root, .type = "Tuning", .handler = "SetCount", .arg = 9});
  changed.AddListener([&](float v) { tuning->calls.push_back("listener " + std::to_string(v)); });
  changed.Invoke(knob, 0.75f);  // the knob is the sender
  EXPECT_EQ(tuning->calls, (std::vector<std::string>{"SetGain 0.750000", "ReadKnob 0.300000", "SetCount 9",
                                                     "listener 0.750000"}));

  // A binding naming a base type reaches a derived component.
  auto& sportObj = scene.CreateObject("Sport");
  auto& sport = sportObj.AddComponent<SportTuning>();
  Event<bool> toggled;
  toggled.AddBinding({.target = sportObj, .type = "Tuning", .handler = "SetOn"});
  // There is no sender here. SetOn does not need one, since it takes the event's bool.
  toggled.Invoke(nullptr, true);
  EXPECT_EQ(sport.calls, (std::vector<std::string>{"SetOn true"}));
}

}  // namespace
}  // namespace slammed::test

namespace slammed::test {
namespace {

// Kept apart from the types above because the registry is global: the entry counts checked below
// hold only if nothing else registers under this name.
class Layered : public Component {
 public:
  int a = 0, b = 0;
  std::vector<std::string> calls;
  void First() { calls.push_back("first"); }
  void Second() { calls.push_back("second"); }
};

class Knob2 : public Component {};

// Two folders add to one type, and a registration function may run again: nothing is lost and a
// name registered twice keeps one entry, the later one.
TEST(EngineRegistryLayers, RegisteringATypeAgainAddsToItAndReplacesByName) {
  Registry& r = Registry::Global();
  r.Type<Layered>("Layered").Field("a", &Layered::a).Handler("Go", &Layered::First);
  r.Type<Layered>("Layered").Field("b", &Layered::b).Handler("Go", &Layered::Second);
  const TypeInfo* info = r.Find("Layered");
  ASSERT_NE(info, nullptr);
  // Both fields survive, a from the first registration and b from the second, while the shared
  // handler name "Go" leaves a single entry that runs Second.
  EXPECT_EQ(info->fields.size(), 2u);
  EXPECT_EQ(info->handlers.size(), 1u);
  auto w = MakeWorld();
  auto& c = w->CreateObject("L").AddComponent<Layered>();
  r.Call(c, "Go", std::monostate{});
  EXPECT_EQ(c.calls, std::vector<std::string>{"second"});
  // Another type under a taken name would make content bind to the wrong component.
  EXPECT_THROW(r.Type<Knob2>("Layered"), GameError);
}

}  // namespace
}  // namespace slammed::test
