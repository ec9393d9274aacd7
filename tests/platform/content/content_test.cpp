// Tests of the content reader: what a built copy looks like, bindings, and refused files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/anim/animator.h"
#include "platform/content/content_library.h"
#include "platform/engine/event.h"
#include "platform/engine/world.h"
#include "platform/prefs/memory_pref_store.h"
#include "platform/prefs/temp_dir.h"
#include "platform/render/renderer.h"
#include "platform/render/types.h"

namespace slammed {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- small components standing in for the game's ----

struct Pneu {
  float tamanhoPneu = 0;
  // A list of whole numbers: the reader refuses 16.5 in it and names the element, as in
  // "rodas.aros/1".
  std::vector<int> aros;
};

// Gives the reader a field of each kind to fill: a number, a vector, a nested struct, a reference
// to an object and a reference to a component.
class Roda : public Component {
 public:
  float raio = 0.3f;
  Vec3 offset;
  Pneu rodas;
  Ref<GameObject> vizinha;
  // Content writes this as an object path, just like `vizinha`. The declared type makes the
  // difference: "Rodas/RodaFR" gives the Roda on that object here, and the object itself there.
  Ref<Roda> par;
  // Records when creation ran relative to field filling. -1 means Awake has not run, 0.3 would
  // mean it saw the default radius, and 0.35 means it saw the value from the file.
  float raioNoAwake = -1;
  void Awake() override { raioNoAwake = raio; }
};

// One event carries nothing and the other carries a float, so bindings can be tried with a fixed
// "arg" and with the value passed at Invoke.
class Botao : public Component {
 public:
  Event<> onClick;
  Event<float> onValueChanged;
};

// Writes down every handler call as text, so a test can check which handlers ran, in what order
// and with what argument. There is one handler for each kind of argument a binding can supply.
class Alvo : public Component {
 public:
  std::vector<std::string> calls;
  void Tocar() { calls.push_back("Tocar"); }
  void Numero(int v) { calls.push_back("Numero " + std::to_string(v)); }
  // std::to_string prints a float with six decimals, so an argument of 2 is recorded as "Valor
  // 2.000000".
  void Valor(float v) { calls.push_back("Valor " + std::to_string(v)); }
  void Nome(std::string v) { calls.push_back("Nome " + v); }
  // Takes the widget that fired the event instead of a value from the content, which is why a
  // binding to it may not give "arg".
  void DoBotao(Botao& b) { calls.push_back("DoBotao " + b.gameObject().Name()); }
};

// Fills the process-wide registry and runs again before each test, so registering the same type
// repeatedly has to work. `raioNoAwake` and `calls` are left out on purpose of content: a file
// cannot set them, only the running code can. Nested members are registered under a dotted name
// with two member pointers.
void RegisterTestTypes() {
  Registry::Global()
      .Type<Roda>("Roda")
      .Field("raio", &Roda::raio)
      .Field("offset", &Roda::offset)
      .Field("rodas.tamanhoPneu", &Roda::rodas, &Pneu::tamanhoPneu)
      .Field("rodas.aros", &Roda::rodas, &Pneu::aros)
      .Field("vizinha", &Roda::vizinha)
      .Field("par", &Roda::par);
  Registry::Global().Type<Botao>("Botao").Field("onClick", &Botao::onClick).Field("onValueChanged", &Botao::onValueChanged);
  Registry::Global()
      .Type<Alvo>("Alvo")
      .Handler("Tocar", &Alvo::Tocar)
      .Handler("Numero", &Alvo::Numero)
      .Handler("Valor", &Alvo::Valor)
      .Handler("Nome", &Alvo::Nome)
      .Handler("DoBotao", &Alvo::DoBotao);
}

// Makes a template file reachable under two resource paths. The name also fixes the "cars/X.json"
// prefix that the expected problem texts start with.
ContentFile Car(std::string name, std::string text) {
  return {.path = "cars/" + name + ".json", .text = std::move(text), .kind = ContentFile::Kind::Template,
          .resourcePaths = {"Carros/" + name, "PlayerVehicles/" + name}};
}
// A scene has no resource path. It is looked up by the "name" inside its JSON, so the file name
// given here only shows up in problem texts.
ContentFile SceneFile(std::string name, std::string text) {
  return {.path = "scenes/" + name + ".json", .text = std::move(text), .kind = ContentFile::Kind::Scene, .resourcePaths = {}};
}

// Fusca: a body with two wheels; the first wheel points at the second, written later.
const char* kFusca = R"({
  "tag": "Player", "layer": "Car",
  "components": [],
  "children": [
    {"name": "Rodas", "rotation": [0, 90, 0], "children": [
      {"name": "RodaFL", "position": [-0.8, 0.3, 1.2],
       "components": [{"type": "Roda", "fields": {"raio": 0.35, "rodas.tamanhoPneu": 2.5, "rodas.aros": [15, 16],
                                                  "vizinha": "Rodas/RodaFR", "par": "Rodas/RodaFR"}}]},
      {"name": "RodaFR", "position": [0.8, 0.3, 1.2], "active": false,
       "components": [{"type": "Roda", "fields": {"vizinha": "."}}]}
    ]}
  ]
})";

// Each test gets a new world and an empty library, while the type registry is shared by them all.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }

  // Loads `files`, expecting a refusal; returns its problems.
  std::vector<std::string> Refused(const std::vector<ContentFile>& files) {
    // Only ContentLoadError counts as a refusal. An exception of another type passes through and
    // fails the test.
    try {
      library.Load(files, world);
    } catch (const ContentLoadError& e) {
      return e.Problems();
    }
    // FAIL() returns from the function without a value, which does not compile in one that returns
    // a vector. ADD_FAILURE records the failure and lets the empty list go back to the caller.
    ADD_FAILURE() << "the load was accepted";
    return {};
  }

  // Declared before the library, so it is destroyed after it.
  World world{std::make_unique<MemoryPrefStore>()};
  ContentLibrary library;
};

TEST_F(ContentTest, TemplateBuildsObjectsTransformsAndFieldsBeforeCreationSteps) {
  library.Load({Car("Fusca", kFusca)}, world);
  world.CreateScene("Map");
  // Both paths come from one file, so each must build the same complete car.
  for (const char* path : {"Carros/Fusca", "PlayerVehicles/Fusca"}) {
    GameObject& car = world.Instantiate(path);
    EXPECT_EQ(car.Name(), "Fusca");  // the file's name when the root has none
    EXPECT_EQ(car.Tag(), "Player");
    EXPECT_EQ(car.Layer(), "Car");
    GameObject& fl = *car.Find("Rodas/RodaFL");
    GameObject& fr = *car.Find("Rodas/RodaFR");
    EXPECT_FALSE(fr.ActiveSelf());
    // Yaw 90: local +x of the wheel holder points along world -z.
    Vec3 p = fl.Position();
    // The wheel's local position is (-0.8, 0.3, 1.2). A yaw of 90 degrees on its parent turns
    // local z into world x and local -x into world z, giving x = 1.2 and z = 0.8.
    EXPECT_NEAR(p.x, 1.2f, 1e-5);
    EXPECT_NEAR(p.z, 0.8f, 1e-5);
    Roda& roda = *fl.GetComponent<Roda>();
    EXPECT_FLOAT_EQ(roda.raio, 0.35f);
    EXPECT_FLOAT_EQ(roda.rodas.tamanhoPneu, 2.5f);
    EXPECT_THAT(roda.rodas.aros, ElementsAre(15, 16));
    EXPECT_EQ(roda.vizinha.get(), &fr);  // forward reference, inside this copy
    EXPECT_EQ(roda.par.get(), fr.GetComponent<Roda>());
    EXPECT_EQ(fr.GetComponent<Roda>()->vizinha.get(), &car);  // "." is the template root
    // 0.35 and not the default 0.3: the fields were written before Awake ran.
    EXPECT_FLOAT_EQ(roda.raioNoAwake, 0.35f);
    EXPECT_FLOAT_EQ(fr.GetComponent<Roda>()->raioNoAwake, -1);  // hidden: not created yet
  }
  // No validator has been added, so this covers only the reader's own checks on the loaded files.
  EXPECT_THAT(library.ValidateAll(world), IsEmpty());
}

// Copies hold their template's names, tags and layers until one is set: then only that copy's change.
TEST_F(ContentTest, ACopysNameTagAndLayerChangeOnlyThatCopy) {
  library.Load({Car("Fusca", kFusca)}, world);
  world.CreateScene("Map");
  GameObject& a = world.Instantiate("Carros/Fusca");
  GameObject& b = world.Instantiate("Carros/Fusca");
  GameObject& wheel = *a.Find("Rodas/RodaFL");
  const std::string renamed = "RodaDianteiraEsquerdaRebaixada";  // past a short string's room
  wheel.SetName(renamed);
  wheel.SetTag("RodaDianteira");
  wheel.SetLayer("IgnoreCollision");
  // Renaming the root must show in the paths of its descendants too, hence "Fusca 2/Rodas/..."
  // below.
  a.SetName(b.Name() + " 2");
  EXPECT_EQ(a.Find("Rodas/" + renamed), &wheel);
  EXPECT_EQ(a.Find("Rodas/RodaFL"), nullptr);
  EXPECT_EQ(wheel.Path(), "Fusca 2/Rodas/" + renamed);
  EXPECT_EQ(wheel.Tag(), "RodaDianteira");
  EXPECT_EQ(wheel.Layer(), "IgnoreCollision");
  // Checks a copy made before the changes and one made after them, so neither a sibling nor the
  // template itself may have picked up the new values.
  for (GameObject* copy : {&b, &world.Instantiate("Carros/Fusca")}) {
    EXPECT_EQ(copy->Name(), "Fusca");
    GameObject* fl = copy->Find("Rodas/RodaFL");
    ASSERT_NE(fl, nullptr);
    // The template gives its wheels no tag or layer, so these are the defaults.
    EXPECT_EQ(fl->Tag(), "Untagged");
    EXPECT_EQ(fl->Layer(), "Default");
  }
  // Setting the template's own values again must work like any other change, and the old path must
  // find the wheel once more.
  wheel.SetName("RodaFL");
  wheel.SetTag("Untagged");
  EXPECT_EQ(a.Find("Rodas/RodaFL"), &wheel);
  EXPECT_EQ(wheel.Tag(), b.Find("Rodas/RodaFL")->Tag());
}

// The second file has no objects of its own: it instances the first, replaces the root's name and
// transform, and overrides two fields on one wheel. The override writes "rodas" as a nested object
// where the template used the dotted key; both forms reach the same member.
TEST_F(ContentTest, InstancesApplyOverridesAfterTheTemplatesOwnFields) {
  library.Load({Car("Fusca", kFusca), Car("FuscaRebaixado", R"({
    "template": "Carros/Fusca", "name": "Baixo", "position": [0, -0.1, 0], "rotation": [0, 0, 0, 2],
    "overrides": [{"object": "Rodas/RodaFL", "type": "Roda",
                   "fields": {"rodas": {"tamanhoPneu": 1.5}, "vizinha": "Rodas"}}]})")},
               world);
  world.CreateScene("Map");
  GameObject& car = world.Instantiate("Carros/FuscaRebaixado");
  EXPECT_EQ(car.Name(), "Baixo");
  EXPECT_EQ(car.Tag(), "Player");
  EXPECT_FLOAT_EQ(car.LocalPosition().y, -0.1f);
  // The file gives (0, 0, 0, 2), of length 2; divided by its length it is (0, 0, 0, 1), no
  // rotation.
  EXPECT_EQ(car.LocalRotation(), Quat{});  // normalised
  Roda& fl = *car.Find("Rodas/RodaFL")->GetComponent<Roda>();
  EXPECT_FLOAT_EQ(fl.rodas.tamanhoPneu, 1.5f);
  // Not named in the override, so the template's value stays. The same holds for `par` below.
  EXPECT_FLOAT_EQ(fl.raio, 0.35f);
  EXPECT_EQ(fl.vizinha.get(), car.Find("Rodas"));
  EXPECT_EQ(fl.par.get(), car.Find("Rodas/RodaFR")->GetComponent<Roda>());
}

TEST_F(ContentTest, CopiesShareTheTemplatesAuthoredMaterialsAndPaintOnlyTheirOwn) {
  // MeshRenderer must be in the registry before the load, or the reader refuses the component
  // type.
  RegisterRenderTypes();
  library.Load({Car("Pintado", R"({"components": [{"type": "MeshRenderer", "fields": {"mesh": "Pintado_Carroceria", "materials": [
    {"name": "CorCarro", "colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5}}, null]}}]})")},
               world);
  world.CreateScene("Map");
  auto& a = *world.Instantiate("Carros/Pintado").GetComponent<MeshRenderer>();
  auto& b = *world.Instantiate("Carros/Pintado").GetComponent<MeshRenderer>();
  ASSERT_EQ(a.SharedMaterials().size(), 2u);
  // Compares addresses, not contents: two equal but separate lists would fail here.
  EXPECT_EQ(&a.SharedMaterials(), &b.SharedMaterials()) << "the list is read once for every copy";
  EXPECT_EQ(&a.Mesh(), &b.Mesh()) << "and so is the mesh name";
  EXPECT_EQ(b.Mesh(), "Pintado_Carroceria");
  // A null in the file keeps its place as an empty slot, so the indices of the other materials do
  // not shift.
  EXPECT_EQ(a.SharedMaterials()[1], nullptr);
  EXPECT_FLOAT_EQ(a.SharedMaterials()[0]->GetFloat("_Glossiness"), 0.5f);
  // MaterialAt hands out a material belonging to this renderer alone, so painting it black must
  // leave the other copy and the shared original at the file's red.
  a.MaterialAt(0).SetColor(Color::Black());
  EXPECT_EQ(b.Materials()[0]->GetColor(), Color::Red());
  EXPECT_EQ(b.SharedMaterials()[0]->GetColor(), Color::Red());
  // Replacing one copy's list leaves the others' alone.
  a.SetSharedMaterials({});
  EXPECT_EQ(b.SharedMaterials().size(), 2u);
  // The material painted above goes with the old list: an empty list leaves nothing to draw.
  EXPECT_EQ(a.DrawnMaterials().size(), 0u);
}

TEST_F(ContentTest, CopiesShareAnAnimatorControllerOnlyWhenItsEventsFireOnTheirOwnObject) {
  RegisterAnimTypes();
  // One controller of each kind: events on the animator's object, and an event on another object
  // of the copy, which each copy must resolve to its own.
  library.Load({Car("Animado", R"({"children": [
    {"name": "Proprio", "components": [{"type": "Animator", "fields": {"controller": {"name": "p",
      "clips": [{"name": "c", "events": [{"time": 0, "type": "Roda", "handler": "Girar"}]}]}}}]},
    {"name": "Alvo", "components": [{"type": "Animator", "fields": {"controller": {"name": "a",
      "clips": [{"name": "c", "events": [{"time": 0, "target": "Proprio", "type": "Roda", "handler": "Girar"}]}]}}}]}
  ]})")},
               world);
  world.CreateScene("Map");
  GameObject& a = world.Instantiate("Carros/Animado");
  GameObject& b = world.Instantiate("Carros/Animado");
  // Returns the controller pointer, so the comparisons below ask whether it is the same object. No
  // frame is stepped in this test, so the clip events do not fire and only their targets matter.
  auto controller = [](GameObject& car, const char* path) { return car.Find(path)->GetComponent<Animator>()->Controller(); };
  EXPECT_EQ(controller(a, "Proprio"), controller(b, "Proprio"));
  // One shared controller could hold only one target, so an event in one car would act on an
  // object of the other.
  ASSERT_NE(controller(a, "Alvo"), controller(b, "Alvo"));
  EXPECT_EQ(controller(a, "Alvo")->clips[0].events[0].binding.target.get(), a.Find("Proprio"));
  EXPECT_EQ(controller(b, "Alvo")->clips[0].events[0].binding.target.get(), b.Find("Proprio"));
}

TEST_F(ContentTest, SceneBindingsResolveRootsByNameAndCallHandlers) {
  // The button's bindings name "Controle", a root written after the canvas that holds them. They
  // can therefore be resolved only once all the scene's roots exist.
  library.Load({Car("Fusca", kFusca), SceneFile("Menu", R"({"name": "Menu", "objects": [
    {"name": "Canvas", "children": [
      {"name": "Jogar", "components": [{"type": "Botao", "fields": {
        "onClick": [{"target": "Controle", "type": "Alvo", "handler": "Tocar"},
                    {"target": "Controle", "type": "Alvo", "handler": "Numero", "arg": 3},
                    {"target": "Controle", "type": "Alvo", "handler": "Valor", "arg": 2},
                    {"target": "Controle", "type": "Alvo", "handler": "Nome", "arg": "https://example.org/v"},
                    {"target": "Controle", "type": "Alvo", "handler": "DoBotao"}],
        "onValueChanged": [{"target": "Controle", "type": "Alvo", "handler": "Valor"}]}}]}]},
    {"name": "Controle", "components": [{"type": "Alvo"}]},
    {"name": "Carro", "template": "Carros/Fusca", "position": [5, 0, 0]}]})")},
               world);
  Scene& scene = world.LoadScene("Menu");
  ASSERT_EQ(scene.Roots().size(), 3u);
  EXPECT_FLOAT_EQ(scene.Find("Carro")->LocalPosition().x, 5);
  Botao& botao = *scene.Find("Canvas/Jogar")->GetComponent<Botao>();
  Alvo& alvo = *scene.Find("Controle")->GetComponent<Alvo>();
  botao.onClick.Invoke(&botao);
  // This binding has no "arg", so the handler gets the 0.5 the event carries. In the click
  // bindings above, the fixed "arg" supplies the value instead.
  botao.onValueChanged.Invoke(&botao, 0.5f);
  EXPECT_THAT(alvo.calls, ElementsAre("Tocar", "Numero 3", "Valor 2.000000", "Nome https://example.org/v",
                                      "DoBotao Jogar", "Valor 0.500000"));
  // The dump turns the resolved target back into its path, giving the same JSON the file held.
  EXPECT_EQ(Registry::Global().Dump(botao)["onClick"][1],
            Json::parse(R"({"target": "Controle", "type": "Alvo", "handler": "Numero", "arg": 3})"));
}

// Each refused file: its problem names the file, the JSON path and what was expected.
TEST_F(ContentTest, RefusedFilesSayWhereAndWhat) {
  // `text` is the file's content and `expected` a part of its single problem text.
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each text holds exactly one fault, because the loop below expects exactly one problem per
  // file. "Carros/Base" is the one template loaded beforehand that these may instance.
  const Case cases[] = {
      {R"({"children": [)", "cars/X.json: not valid JSON: parse error at line 1"},
      {R"({"children": [{"name": "A", "postion": [0, 0, 0]}]})", "cars/X.json: /children/0/postion: unknown key"},
      {R"({"children": [{"position": [0, 0, 0]}]})", "cars/X.json: /children/0: expected \"name\""},
      {R"({"children": [{"name": "A/B"}]})", "/children/0/name: a name may not contain \"/\""},
      {R"({"rotation": [1, 2]})", "cars/X.json: /rotation: expected Euler degrees"},
      {R"({"rotation": [0, 0, 0, 0]})", "/rotation: expected a quaternion of non-zero length"},
      {R"({"scale": [1, "2", 1]})", "/scale/1: expected a number"},
      {R"({"components": [{"type": "Rodinha"}]})", "/components/0/type: no component type \"Rodinha\""},
      {R"({"components": [{"type": "Roda", "fields": {"raios": 1}}]})",
       "/components/0/fields/raios: Roda has no field \"raios\""},
      {R"({"children": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D", "components": [{"type": "Roda"},
          {"type": "Roda", "fields": {"rodas.tamanhoPneu": "grande"}}]}]})",
       "cars/X.json: /children/3/components/1/fields/rodas.tamanhoPneu: expected a number"},
      {R"({"components": [{"type": "Roda", "fields": {"rodas": {"pneu": 1}}}]})",
       "/components/0/fields/rodas/pneu: Roda has no field \"rodas.pneu\""},
      {R"({"components": [{"type": "Roda", "fields": {"rodas.aros": [15, 16.5]}}]})",
       "/components/0/fields/rodas.aros/1: expected a whole number"},
      {R"({"components": [{"type": "Roda", "fields": {"vizinha": "Nada"}}]})",
       "/components/0/fields/vizinha: no object at \"Nada\""},
      {R"({"children": [{"name": "A", "template": "Carros/Nenhum"}]})",
       "/children/0/template: no template \"Carros/Nenhum\""},
      {R"({"template": "Carros/X"})", "/template: \"Carros/X\" instances itself"},
      {R"({"children": [{"name": "A", "template": "Carros/Base", "overrides": [{"object": "Nada", "type": "Roda"}]}]})",
       "/children/0/overrides/0/object: no object \"Nada\" in the template"},
      {R"({"children": [{"name": "A", "template": "Carros/Base", "components": []}]})",
       "/children/0/components: unknown key"},
  };
  // These texts are only the value of "onClick". The loop below wraps each in a file whose root
  // has an Alvo and a Botao and whose child "B" has no components, so "." is a valid target and
  // "B" lacks the Alvo.
  const Case bindings[] = {
      {R"([{"target": ".", "type": "Alvo", "handler": "Sumir"}])", "/onClick/0: Alvo has no handler \"Sumir\""},
      {R"([{"target": ".", "type": "Alvos", "handler": "Tocar"}])", "no component type \"Alvos\""},
      {R"([{"target": "Nada", "type": "Alvo", "handler": "Tocar"}])", "no object at \"Nada\""},
      {R"([{"target": "B", "type": "Alvo", "handler": "Tocar"}])", "object \"B\" has no Alvo"},
      {R"([{"target": ".", "type": "Alvo", "handler": "Tocar"}, {"target": ".", "type": "Alvo", "handler": "Numero"}])",
       "/onClick/1: Alvo.Numero takes a whole number and this event carries nothing: give \"arg\""},
      {R"([{"target": ".", "type": "Alvo", "handler": "Numero", "arg": 1.5}])", "Alvo.Numero takes a whole number"},
      {R"([{"target": ".", "type": "Alvo", "handler": "Nome", "arg": 2}])", "Alvo.Nome takes a text"},
      {R"([{"target": ".", "type": "Alvo", "handler": "Tocar", "arg": 2}])", "Alvo.Tocar takes no argument"},
      {R"([{"target": ".", "type": "Alvo", "handler": "DoBotao", "arg": 2}])", "takes the widget that fires it"},
      {R"([{"target": ".", "type": "Alvo", "handler": "Tocar", "args": 2}])", "unknown key \"args\" in a binding"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  std::vector<std::string> bindingFiles;
  for (const Case& b : bindings)
    bindingFiles.push_back(std::string(R"({"components": [{"type": "Alvo"}, {"type": "Botao", "fields": {"onClick": )") +
                           b.text + "}}], \"children\": [{\"name\": \"B\"}]}");
  // Runs only after `bindingFiles` is complete. The cases keep raw pointers into its strings, and
  // a vector that grows moves its strings, which can leave earlier pointers dangling.
  for (std::size_t i = 0; i < std::size(bindings); ++i) all.push_back({bindingFiles[i].c_str(), bindings[i].expected});

  library.Load({Car("Base", kFusca)}, world);
  std::vector<std::string> before = world.Resources().Keys();
  for (const Case& c : all) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems = Refused({Car("X", c.text)});
    // Must stop the test when it fails, since the next lines read problems[0].
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr(c.expected));
    EXPECT_THAT(problems[0], ::testing::StartsWith("cars/X.json: "));
  }
  // None of the refused loads may have added or removed a key.
  EXPECT_EQ(world.Resources().Keys(), before);
}

TEST_F(ContentTest, OneBadFileLoadsNothingAndKeepsWhatWasLoaded) {
  library.Load({Car("Fusca", kFusca)}, world);
  // Mixes good and bad files: the new "Fusca" and "Pista" are valid, "Gol" has a wrong value,
  // "Opala" fails only because it instances "Gol", and "Pista2" reuses a scene name.
  std::vector<std::string> problems = Refused({
      Car("Fusca", R"({"name": "Novo"})"),
      Car("Gol", R"({"components": [{"type": "Roda", "fields": {"raio": true}}]})"),
      Car("Opala", R"({"children": [{"name": "G", "template": "Carros/Gol"}]})"),
      SceneFile("Pista", R"({"name": "Pista", "objects": [{"name": "A"}]})"),
      SceneFile("Pista2", R"({"name": "Pista", "objects": []})"),
  });
  // Problems come in the order of the files. The fault in "Gol" is reported twice, the second time
  // at the place in "Opala" that instances it.
  EXPECT_THAT(problems, ElementsAre("cars/Gol.json: /components/0/fields/raio: expected a number",
                                    "cars/Opala.json: /children/0: in the instanced template: cars/Gol.json: "
                                    "/components/0/fields/raio: expected a number",
                                    "scenes/Pista2.json: scene \"Pista\" is also defined in scenes/Pista.json"));
  EXPECT_EQ(world.Resources().Keys(), (std::vector<std::string>{"Carros/Fusca", "PlayerVehicles/Fusca"}));
  EXPECT_THAT(world.Scenes().Keys(), IsEmpty());
  world.CreateScene("Map");
  // The refused batch held a valid replacement named "Novo"; getting "Fusca" shows that the
  // earlier template is still in use.
  EXPECT_EQ(world.Instantiate("Carros/Fusca").Name(), "Fusca");
  EXPECT_THAT(library.SceneNames(), IsEmpty());
}

TEST_F(ContentTest, ValidatorsRefuseTemplatesNamingFilePathAndObject) {
  int runs = 0;
  // The prefix picks the templates to check by resource path. The check relies on it: it
  // dereferences the result of Find("Rodas"), and the "UI/" panel in this batch has no such
  // object.
  library.AddTemplateValidator("Carros/", [&](const ContentCheck& check) {
    ++runs;
    EXPECT_EQ(check.Key().substr(0, 7), "Carros/");
    GameObject& rodas = *check.Root()->Find("Rodas");
    // The template has two wheels, so this fails. Passing the object lets the problem text give
    // both its JSON path and its path in the copy.
    if (rodas.ChildCount() < 4) check.Fail(rodas, "expected 4 wheels, found " + std::to_string(rodas.ChildCount()));
  });
  library.AddSceneValidator([&](const ContentCheck& check) {
    if (!check.GetScene().Find("Controle")) check.Fail("no Controle object");
  });
  std::vector<std::string> problems = Refused({
      Car("Fusca", kFusca),
      {.path = "resources/UI/Painel.json", .text = R"({"name": "Painel"})", .resourcePaths = {"UI/Painel"}},
      SceneFile("Menu", R"({"name": "Menu", "objects": [{"name": "Fusca", "template": "Carros/Fusca"}]})"),
  });
  EXPECT_EQ(runs, 1);  // once per template, not per resource path; not for "UI/"
  EXPECT_THAT(problems, ElementsAre("cars/Fusca.json: /children/0 (\"Fusca/Rodas\"): expected 4 wheels, found 2",
                                    "scenes/Menu.json: no Controle object"));
  // Even the panel, which no check refused, is not added.
  EXPECT_THAT(world.Resources().Keys(), IsEmpty());

  // A check added after the load is what ValidateAll reports.
  ContentLibrary later;
  later.Load({Car("Fusca", kFusca)}, world);
  EXPECT_THAT(later.ValidateAll(world), IsEmpty());
  later.AddTemplateValidator("PlayerVehicles/", [](const ContentCheck& check) {
    // The root has a single child, so this throws. The error's own text ends up in the problem,
    // after the name of the check's prefix.
    check.Root()->Child(7);  // any error refuses the file
  });
  EXPECT_THAT(later.ValidateAll(world),
              ElementsAre(HasSubstr("cars/Fusca.json: refused by the check for \"PlayerVehicles/\": child 7 of \"Fusca\"")));
  // The checks built their copies outside the world's scenes, running no lifecycle step.
  EXPECT_THAT(world.LoadedScenes(), ElementsAre(&world.PersistentScene()));
}

TEST_F(ContentTest, LoadDirectoryReadsTheFoldersAndAnswersResourcePaths) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "cars/Antigos");
  std::filesystem::create_directories(dir / "resources/UI");
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "palettes");
  // The subfolder becomes part of the resource path: "cars/Antigos/Fusca.json" answers to
  // "Carros/Antigos/Fusca" and "PlayerVehicles/Antigos/Fusca".
  testing::WriteBytes(dir / "cars/Antigos/Fusca.json", kFusca);
  testing::WriteBytes(dir / "cars/notes.txt", "not content");
  testing::WriteBytes(dir / "resources/UI/Painel.json", R"({"name": "Painel"})");
  testing::WriteBytes(dir / "palettes/cores.json", "[1, 2, 3]");  // not a folder this library reads
  // The object has no name of its own and takes the one its template's root gets, "Fusca". The
  // scene is loaded as "Menu", from the JSON, not as "menu" from the file name.
  testing::WriteBytes(dir / "scenes/menu.json", R"({"name": "Menu", "objects": [{"template": "Carros/Antigos/Fusca"}]})");

  ContentLibrary::Loaded loaded = library.LoadDirectory(dir.Path(), world);
  // Counts files, not resource paths: the car and the panel make two templates but three keys.
  EXPECT_EQ(loaded.templates, 2);
  EXPECT_EQ(loaded.scenes, 1);
  EXPECT_THAT(world.Resources().Keys(), ElementsAre("Carros/Antigos/Fusca", "PlayerVehicles/Antigos/Fusca", "UI/Painel"));
  EXPECT_EQ(world.LoadScene("Menu").Roots().at(0)->Name(), "Fusca");

  testing::WriteBytes(dir / "scenes/menu.json", R"({"name": "Menu", "objects": [{"name": 3}]})");
  try {
    library.LoadDirectory(dir.Path(), world);
    FAIL() << "accepted";
  } catch (const ContentError& e) {
    // When reading from disk, the problem starts with the file's full path, not one relative to
    // the content folder.
    EXPECT_EQ(std::string(e.what()), (dir / "scenes/menu.json").string() + ": /objects/0/name: expected a non-empty text");
  }
  // A missing directory is an error, not an empty set of content.
  EXPECT_THROW(library.LoadDirectory(dir / "nowhere", world), ContentError);
}

}  // namespace
}  // namespace slammed
