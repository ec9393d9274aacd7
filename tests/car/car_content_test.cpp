// The shipped cars: every template loads, passes the car check and starts up; a template missing a part is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "car/car_fixture.h"
#include "car/carros_skin_itens.h"
#include "car/lens_flare_giro_flex.h"
#include "platform/content/content_library.h"
#include "platform/core/log.h"
#include "platform/physics/types.h"
#include "platform/render/lens_flare.h"

namespace slammed {
namespace {

using testing::CarWorld;

// Loads the JSON car templates from the content folder and checks that they turn into working
// cars. The fixture holds one ContentLibrary with the car validators added; each test brings a
// CarWorld, loads files into it, and the first two then instantiate cars by resource path and step
// the world by zero seconds to run the start-up. Those two take the shipped files as they are,
// once as player cars and once as opponents. The last test edits a parsed copy of one shipped
// file, loads it under another name and reads the problems from the exception.
const std::filesystem::path kContent = SLAMMED_CONTENT_DIR;

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShippedCars : public ::testing::Test {
 protected:
  // Both registrations come before any Load, because the validators added here are what refuse a
  // template with a part gone. The car types are registered separately, by CarWorld's constructor.
  ShippedCars() {
    RegisterPhysicsTypes();
    AddCarTemplateValidators(library_);
  }
  // Loads content/cars as the game's content folder does: each file answers both prefixes.
  void Load(CarWorld& w) {
    std::vector<ContentFile> files;
    for (const std::string& name : CarNames())
      files.push_back({.path = "cars/" + name + ".json", .text = ReadText(kContent / "cars" / (name + ".json")),
                       .kind = ContentFile::Kind::Template,
                       .resourcePaths = {"Carros/" + name, "PlayerVehicles/" + name}});
    library_.Load(files, w.world());
  }
  // The folder is read at each call, so a new .json file is tested without a change here.
  // directory_iterator promises no order, so callers must not rely on which car comes first.
  std::vector<std::string> CarNames() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(kContent / "cars"))
      if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    return out;
  }
  Carro& Start(CarWorld& w, const std::string& name) {
    Carro& c = *w.world().Instantiate("Carros/" + name).GetComponent<Carro>();
    // The link has to precede the step: Step(0) runs the start-up, which reads stored values
    // through the save controller's car and stops with an error when none is linked. The next
    // Start moves the link to its own car.
    w.save().carro = &c;
    w.world().Step(0);
    return c;
  }
  ContentLibrary library_;
};

TEST_F(ShippedCars, EveryCarLoadsStartsUpAndTheyDifferWhereTheGameLetsThemDiffer) {
  CarWorld w;
  Load(w);
  const auto names = CarNames();
  // Without a lower bound an empty folder would skip the loop and leave the per-car checks
  // untested.
  ASSERT_GE(names.size(), 4u);
  std::set<int> ids, drives, tyres, modelCounts;
  std::set<std::pair<float, float>> offsets;
  int police = 0;
  for (const std::string& name : names) {
    ASSERT_NE(w.world().Resources().Find("PlayerVehicles/" + name), nullptr) << name;
    // A new sink for each car, opened before Start, so the counts below cover this car's creation
    // and start-up alone.
    CapturingLogSink log;
    Carro& c = Start(w, name);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << name << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << name;
    ids.insert(c.carro.idCarro);
    drives.insert(c.carro.numTracao);
    tyres.insert(c.rodas.tamanhoPneu);
    modelCounts.insert(c.rodas.qtdRodasCarro);
    offsets.insert({c.rodas.posRodaFrenteInit, c.rodas.posRodaTrasInit});
    EXPECT_GE(c.ronco.roncos->ChildCount(), 3) << name;
    // The start-up showed the resource's standard wheel model and engine note.
    EXPECT_TRUE(c.rodas.FL->Child(0).Child(c.rodas.rodaPadrao).ActiveSelf()) << name;
    EXPECT_TRUE(c.ronco.roncos->Child(c.ronco.roncoInicial).ActiveSelf()) << name;
    EXPECT_EQ(c.rodas.tamanhoRodaColl, c.carro.rigCarScript->Wheel(0).radius) << name;
    EXPECT_EQ(c.carro.meshRendererCarro->Materials()[0]->GetColor(), Color::Red()) << name;
    for (auto& r : c.rodas.skineedMeshRendererRodas) EXPECT_TRUE(r) << name;
    // The order matters: the loop ends on skin 2, and the light-bar block below expects the item
    // that skin 2 shows. Init applies the new numSkin at once, with no step in between.
    for (int skin : {1, 2}) {
      c.carroSkin.numSkin = skin;
      c.Init();
      EXPECT_EQ(c.carro.meshRendererCarro->Materials()[0]->MainTexture(), c.carroSkin.skinsTextura[skin]) << name;
    }
    if (c.carroSkin.skinItem) {
      ++police;
      // Skin 2 carries the light bar; its trigger starts the flares flashing.
      EXPECT_TRUE(c.carroSkin.skinItem->ActiveSelf()) << name;
      const auto& flares = c.carroSkin.skinItem->Children();
      EXPECT_EQ(flares.size(), 2u);
      c.LigarGiroFlex();
      w.world().Step(0.1);
      EXPECT_EQ(c.carroSkin.animatorSkinItem->CurrentState(), "Ligado");
      int lit = 0;
      // Counts the enabled flares 0.1 s after the trigger. With two flares, 0 would mean that the
      // flashing did not start and 2 that they flash together.
      for (auto& f : flares) lit += f->GetComponent<LensFlare>()->Enabled() ? 1 : 0;
      EXPECT_EQ(lit, 1) << "the flares take turns";
      c.carroSkin.numSkin = 1;
      c.Init();
      EXPECT_FALSE(c.carroSkin.skinItem->ActiveSelf());
    }
    c.carroSkin.numSkin = 0;
  }
  // A set drops duplicates, so equal sizes prove that no two cars share a number. The offsets
  // check below works the same way on front and rear pairs: two cars may share one of the values,
  // not both.
  EXPECT_EQ(ids.size(), names.size()) << "car numbers are distinct";
  EXPECT_EQ(drives, (std::set<int>{1, 2, 3}));
  EXPECT_GE(tyres.size(), 3u);
  EXPECT_GE(modelCounts.size(), 3u);
  EXPECT_EQ(offsets.size(), names.size());
  EXPECT_EQ(police, 1);
}

// A shipped car with one part broken, loaded as "Carros/Teste".
std::string Broken(const std::function<void(Json&)>& breakIt) {
  // The file is parsed anew for each case, so one case's damage does not carry over into the next.
  Json j = Json::parse(ReadText(kContent / "cars" / "Brisa.json"));
  breakIt(j);
  return j.dump();
}

// Returns a reference into the tree, so edits through it change the document that Broken dumps. A
// name that is not found throws, which fails the test instead of leaving the template unbroken.
Json& Child(Json& node, const std::string& name) {
  for (Json& c : node["children"])
    if (c["name"] == name) return c;
  throw std::runtime_error("no child " + name);
}

Json& CarroFields(Json& root) {
  for (Json& c : root["components"])
    if (c["type"] == "Carro") return c["fields"];
  throw std::runtime_error("no Carro");
}

// The shipped opponents wear the glass tint and neon their templates give them.
TEST_F(ShippedCars, OpponentsWearTheirTemplatesGlassTintAndNeon) {
  CarWorld w;
  std::vector<ContentFile> files;
  for (const std::string& name : CarNames()) {
    // Each car contributes two templates of the same name, the car and its opponent. The names
    // come from the cars folder alone, so an opponent with no car of that name is not covered.
    files.push_back({.path = "cars/" + name + ".json", .text = ReadText(kContent / "cars" / (name + ".json")),
                     .kind = ContentFile::Kind::Template, .resourcePaths = {"Carros/" + name}});
    files.push_back({.path = "resources/Oponentes/" + name + ".json",
                     .text = ReadText(kContent / "resources" / "Oponentes" / (name + ".json")),
                     .kind = ContentFile::Kind::Template, .resourcePaths = {"Oponentes/" + name}});
  }
  library_.Load(files, w.world());
  int tinted = 0, neon = 0;
  for (const std::string& name : CarNames()) {
    SCOPED_TRACE(name);
    // Unlike Start, this links no car to the save controller. The colours expected below are
    // therefore compared with the car's own fields, not with stored entries.
    Carro& c = *w.world().Instantiate("Oponentes/" + name).GetComponent<Carro>();
    w.world().Step(0);
    ASSERT_TRUE(c.carro.carroIA);
    Renderer& body = *c.carro.meshRendererCarro;
    const Color glass = body.MaterialAt(body.FindMaterialIndex("CorCarro (Instance)")).GetColor("_GlassColor");
    EXPECT_EQ(glass, c.carro.corVidro);
    // The comparison adds 1 when the tint has any strength; glass with alpha 0 counts as untinted.
    tinted += c.carro.corVidro.a > 0;
    if (c.neonCarro.neonCarroInstalado) {
      ++neon;
      EXPECT_TRUE(c.neonCarro.neon->Enabled());
      EXPECT_EQ(c.neonCarro.neon->GetColor(), c.neonCarro.corNeon);
      EXPECT_GT(c.neonCarro.corNeon.a, 0);
    }
  }
  EXPECT_GE(tinted, 3);
  EXPECT_GE(neon, 2);
}

TEST_F(ShippedCars, ATemplateMissingAPartIsRefusedNamingFilePathAndPart) {
  struct Case {
    const char* what;
    std::function<void(Json&)> breakIt;
    const char* where;
    const char* message;
  };
  // The path gives the place of the object where the check fails, by index from the template's
  // root. A note whose Turbo child lost its components is reported at the note,
  // /children/3/children/1, and not at the child; a Carro field is reported at that component,
  // /components/2.
  const Case cases[] = {
      {"no front-left wheel", [](Json& j) { CarroFields(j)["rodas"].erase("FL"); }, "/components/2", "rodas.FL is not set"},
      {"a note without whistle", [](Json& j) { Child(Child(j, "Roncos")["children"][1], "Turbo")["components"] = Json::array(); },
       "/children/3/children/1", "turbo whistle"},
      {"a holder without \"fora\"",
       [](Json& j) {
         // Index 2 must be the "fora" parameter in Brisa.json. If the parameters there were
         // reordered, another one would be erased and the message check would fail.
         Json& holder = Child(Child(j, "Rodas"), "RR")["children"][0];
         holder["components"][0]["fields"]["controller"]["parameters"].erase(2);
       },
       "/children/2/children/3/children/0", "no float parameter \"fora\""},
      {"no CorCarro", [](Json& j) { Child(j, "Carroceria")["components"][0]["fields"]["materials"][0]["name"] = "Pintura"; },
       "/children/0", "expected a material named \"CorCarro\""},
      {"no neon", [](Json& j) { CarroFields(j)["neonCarro"].erase("neon"); }, "/components/2", "neonCarro.neon"},
      {"no skin 2", [](Json& j) { CarroFields(j)["carroSkin"]["skinsTextura"].erase(2); }, "/components/2",
       "no texture for skin 2"},
      {"a holder with fewer children",
       [](Json& j) { Child(Child(j, "Rodas"), "RL")["children"][0]["children"].erase(0); },
       "/children/2/children/2/children/0", "expected 6 children"},
  };
  for (const Case& k : cases) {
    CarWorld w;
    ContentFile file{.path = "cars/Teste.json", .text = Broken(k.breakIt), .kind = ContentFile::Kind::Template,
                     .resourcePaths = {"Carros/Teste", "PlayerVehicles/Teste"}};
    try {
      library_.Load({file}, w.world());
      ADD_FAILURE() << k.what << ": loaded";
    } catch (const ContentLoadError& e) {
      // One broken part must give exactly one problem, with no follow-up complaints. The assertion
      // also guards the Problems()[0] read below.
      ASSERT_EQ(e.Problems().size(), 1u) << k.what << ": " << e.what();
      const std::string& p = e.Problems()[0];
      // rfind with position 0 returns 0 only when the text starts with the prefix. The closing "
      // (" ends the path, so /components/2 does not also accept /components/20.
      EXPECT_EQ(p.rfind("cars/Teste.json: " + std::string(k.where) + " (", 0), 0u) << k.what << ": " << p;
      EXPECT_NE(p.find(k.message), std::string::npos) << k.what << ": " << p;
    }
    EXPECT_EQ(w.world().Resources().Find("Carros/Teste"), nullptr) << "nothing is loaded";
  }
}

}  // namespace
}  // namespace slammed
