// Paint, skins and glass on the body material, the wheel paint, and the colour picker's car binding.
#include <gtest/gtest.h>

#include "car/car_fixture.h"
#include "car/color_picker.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/vehicle_registry.h"

namespace slammed {
namespace {

using testing::CarWorld;
using testing::FullCarParts;

// Drives the car's paint methods and the colour picker, and checks the outcome on the materials
// the car shows. The paint tests set the colour fields directly and call the Mudar methods, which
// copy them to the material that has the expected name. The picker tests take the longer path: a
// picker bound to the car puts a picked colour into the field, onto the scene and into the store.
// MakePicker sets the picker's flags before enabling it, because opening a bound picker already
// loads the car's values.
Material& Mat(Renderer& r, const char* name) { return r.MaterialAt(r.FindMaterialIndex(name)); }

TEST(CarroPintura, SkinsShowTheirTextureInWhiteAndOnlySkinsOneAndTwoMoveTheSkinItem) {
  CarWorld w;
  FullCarParts parts;
  parts.skinItem = true;
  Carro& c = w.StartCar({}, parts);
  Material& body = Mat(*c.carro.meshRendererCarro, "CorCarro (Instance)");
  // The alpha of 0.8 tells a restored paint from one that brought back only red, green and blue.
  c.carro.corCarro = Color{0, 1, 0, 0.8f};
  c.carro.corCarro_Glossiness = 0.25f;
  c.carro.corCarro_Metallic = 0.75f;

  struct Step {
    int skin;
    Color color;
    const char* texture;
    bool itemShown;
  };
  // The rows build on each other, so their order is part of the test. Skin 3 comes once after a
  // shown item and once after a hidden one, and keeps it as it was both times. Skin 0 hides the
  // item too: the sixth row follows a shown item and expects it off.
  const Step steps[] = {
      {2, Color::White(), "Skin2", true},
      {1, Color::White(), "Skin1", false},
      {0, Color{0, 1, 0, 0.8f}, "", false},  // own paint back, all four components; texture cleared
      {2, Color::White(), "Skin2", true},
      {3, Color::White(), "Skin3", true},    // skin 3 leaves the item as it was
      {0, Color{0, 1, 0, 0.8f}, "", false},
      {3, Color::White(), "Skin3", false},
  };
  for (const Step& s : steps) {
    c.carroSkin.numSkin = s.skin;
    c.MudarCorCarro();
    EXPECT_EQ(body.GetColor(), s.color) << "skin " << s.skin;
    EXPECT_EQ(body.MainTexture().name, s.texture) << "skin " << s.skin;
    EXPECT_EQ(c.carroSkin.skinItem->ActiveSelf(), s.itemShown) << "skin " << s.skin;
    // Finish and colour vector with or without a skin.
    EXPECT_EQ(body.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(body.GetFloat("_Metallic"), 0.75f);
    // The vector follows corCarro and not the visible colour: it stays 0, 1, 0 even while a skin
    // turns the material white.
    EXPECT_EQ(c.carro.vectorCorCarro, (Vec3{0, 1, 0}));
  }
}

TEST(CarroPintura, OnlyTheFirstMaterialNamedCorCarroChangesForPaintAndGlass) {
  CarWorld w;
  FullCarParts parts;
  // The target sits at index 1, behind an unrelated material and ahead of a second one with the
  // same name. Code that took the first slot, or painted each match, would fail.
  parts.bodyMaterials = {"Cromado", "CorCarro", "CorCarro"};
  Carro& c = w.StartCar({}, parts);
  c.carro.corCarro = Color{0, 0, 1, 1};
  c.carro.corVidro = Color{0.2f, 0.2f, 0.2f, 0.9f};
  c.MudarCorCarro();
  c.MudarCorVidro();
  const auto& mats = c.carro.meshRendererCarro->Materials();
  EXPECT_EQ(mats[1]->GetColor(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(mats[1]->GetColor("_GlassColor"), (Color{0.2f, 0.2f, 0.2f, 0.9f}));
  EXPECT_EQ(mats[2]->Name(), "CorCarro (Instance)");
  EXPECT_EQ(mats[2]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1})) << "the second one keeps its authored colour";
  // Setting a property would create it on the material, so its absence proves that the second
  // match was not written to at all, not even with an equal value.
  EXPECT_FALSE(mats[2]->HasProperty("_GlassColor"));
  EXPECT_FALSE(mats[2]->HasProperty("_Metallic"));
  EXPECT_EQ(mats[0]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  // The authored materials, shared with other cars, never change.
  EXPECT_EQ(c.carro.meshRendererCarro->SharedMaterials()[1]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(CarroPintura, WithoutTheExpectedMaterialOnlyTheColourVectorFollows) {
  CarWorld w;
  FullCarParts parts;
  parts.bodyMaterials = {"corcarro"};  // names match exactly, case included
  parts.wheelMaterials = {"Pneu", "AcoNatural"};
  Carro& c = w.StartCar({}, parts);
  c.carro.corCarro = Color{0, 0, 1, 1};
  c.carro.corVidro = Color{0, 1, 0, 0.3f};
  c.rodas.corRoda = Color{1, 1, 0, 1};
  c.MudarCorCarro();
  c.MudarCorVidro();
  c.MudarCorRoda();
  // A name that is not found skips the material write without an error, while the vectors are
  // still updated. They carry red, green and blue only, so the glass alpha of 0.3 is dropped.
  EXPECT_EQ(c.carro.vectorCorCarro, (Vec3{0, 0, 1}));
  EXPECT_EQ(c.carro.vectorCorVidro, (Vec3{0, 1, 0}));
  EXPECT_EQ(c.rodas.vectorCorRoda, (Vec3{1, 1, 0}));
  EXPECT_EQ(c.carro.meshRendererCarro->Materials()[0]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  for (const auto& r : c.rodas.skineedMeshRendererRodas)
    for (const auto& m : r->Materials()) EXPECT_EQ(m->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1})) << m->Name();
}

// A picker built inactive, so its flags are set before its enable step, as a scene sets them.
ColorPicker& MakePicker(World& world, const std::function<void(ColorPicker&)>& setup) {
  GameObject& o = world.CreateObject("Picker");
  o.SetActive(false);
  ColorPicker& p = o.AddComponent<ColorPicker>();
  setup(p);
  // Enabling comes after setup because the picker reads its flags and sliders from here on, and
  // listeners added in setup also hear the changes made while it opens.
  o.SetActive(true);
  world.Step(0);  // its start
  return p;
}

TEST(ColorPickerBinding, EachTargetAppliesAndStoresThePickedColour) {
  const Color pick{0.1f, 0.6f, 0.3f, 0.7f};
  struct Case {
    const char* target;
    bool ColorPicker::*flag;
    int SaveController::*unused;
  };
  // A new world for each target keeps one pick from showing up in the next target's checks.
  for (const char* target : {"corCarro", "corRoda", "corVidro", "corNeon", "corFarolCarro"}) {
    CarWorld w;
    Carro& c = w.StartCar();
    c.carro.corVidro.a = 0.2f;  // the glass-tint slider's strength, which a glass pick replaces
    VehicleRegistry::Instance().RegisterPlayerVehicle(c.carro.rigCarScript);
    // A std::string makes the comparisons below compare text; two const char pointers would be
    // compared by address. Exactly one target flag ends up set for each pass.
    const std::string t = target;
    ColorPicker& p = MakePicker(w.world(), [&](ColorPicker& x) {
      x.carro = true;
      x.corCarro = t == "corCarro";
      x.corRoda = t == "corRoda";
      x.corVidro = t == "corVidro";
      x.corNeon = t == "corNeon";
      x.corFarolCarro = t == "corFarolCarro";
    });
    // Takes effect within the call: field, scene and store are checked without another step.
    p.SetCurrentColor(pick);
    SaveController& s = w.save();
    const CoresPeca& cp = s.coresPeca;
    if (t == "corCarro") {
      EXPECT_EQ(c.carro.corCarro, pick);
      EXPECT_EQ(Mat(*c.carro.meshRendererCarro, "CorCarro (Instance)").GetColor(), pick);
      EXPECT_EQ(s.GetCor(0, cp.carro), pick);
    } else if (t == "corRoda") {
      EXPECT_EQ(c.rodas.corRoda, pick);
      // Looks at the renderer with index 3, so painting only the first wheel would not be enough.
      EXPECT_EQ(Mat(*c.rodas.skineedMeshRendererRodas[3], "CorRoda (Instance)").GetColor(), pick);
      EXPECT_EQ(s.GetCor(0, cp.roda), pick);
    } else if (t == "corVidro") {
      EXPECT_EQ(c.carro.corVidro, pick) << "the picker's alpha replaces the tint strength";
      EXPECT_EQ(Mat(*c.carro.meshRendererCarro, "CorCarro (Instance)").GetColor("_GlassColor"), pick);
      EXPECT_EQ(s.GetCor(0, cp.vidro), pick);
    } else if (t == "corNeon") {
      EXPECT_EQ(c.neonCarro.corNeon, pick);
      EXPECT_EQ(c.neonCarro.neon->GetColor(), pick);
      EXPECT_EQ(c.neonCarro.vectorCorNeon, (Vec3{0.1f, 0.6f, 0.3f}));
      EXPECT_EQ(s.GetCor(0, cp.neon), pick);
    } else {
      EXPECT_EQ(c.sinalizadores.corFarolCarro, pick);
      EXPECT_EQ(c.carro.rigCarScript->HeadlightColor(), pick);
      EXPECT_EQ(c.sinalizadores.vectorCorFarol, (Vec3{0.1f, 0.6f, 0.3f}));
      EXPECT_EQ(s.GetCor(0, cp.farol), pick);
    }
  }
}

TEST(ColorPickerBinding, OpeningABodyPickerLoadsTheCarsColourAndFinishAndStoresThemAgain) {
  CarWorld w;
  Carro& c = w.StartCar();
  // The fields are changed without storing them, so the picker can only get these values from the
  // car itself.
  c.carro.corCarro = Color{0.3f, 0.2f, 0.1f, 1};
  c.carro.corCarro_Metallic = 0.6f;
  c.carro.corCarro_Glossiness = 0.4f;
  GameObject& ui = w.world().CreateObject("Sliders");
  Slider& metal = ui.AddComponent<Slider>();
  Slider& gloss = ui.AddComponent<Slider>();
  int metalEvents = 0;
  // Attached before the picker exists, so the event raised by loading the slider is counted. The
  // expected count of 1 also rules out a second write of the same slider.
  metal.onValueChanged.AddListener([&](float) { ++metalEvents; });
  int notified = 0;
  ColorPicker& p = MakePicker(w.world(), [&](ColorPicker& x) {
    x.carro = true;
    x.corCarro = true;
    x.metalico = &metal;
    x.brilho = &gloss;
    x.onValueChanged.AddListener([&](Color) { ++notified; });
  });
  EXPECT_EQ(p.CurrentColor(), (Color{0.3f, 0.2f, 0.1f, 1}));
  EXPECT_EQ(metal.Value(), 0.6f);
  EXPECT_EQ(gloss.Value(), 0.4f);
  EXPECT_EQ(metalEvents, 1) << "a load moves the slider as a player would";
  EXPECT_GE(notified, 2) << "the load's change and the start's forced change";
  EXPECT_EQ(w.save().GetCor(0, w.save().coresPeca.carro), (Color{0.3f, 0.2f, 0.1f, 1})) << "stored again on opening";
}

TEST(ColorPickerBinding, APickerNotBoundToTheCarOnlyNotifiesItsListeners) {
  CarWorld w;
  Carro& c = w.StartCar();
  const Color before = c.carro.corCarro;
  int notified = 0;
  ColorPicker& p = MakePicker(w.world(), [&](ColorPicker& x) {
    x.corCarro = true;  // target set, master switch off
    x.onValueChanged.AddListener([&](Color) { ++notified; });
  });
  // Opening the picker may notify by itself, so the pick is measured against this count and must
  // add exactly one.
  const int afterStart = notified;
  p.SetCurrentColor(Color{0, 0, 1, 1});
  EXPECT_EQ(notified, afterStart + 1);
  EXPECT_EQ(c.carro.corCarro, before);
  // The unbound picker must leave the store alone as well: the body colour entry of car 0, skin 0
  // does not exist after the pick.
  EXPECT_FALSE(w.prefs().HasKey("corCarro0_0"));
}

}  // namespace
}  // namespace slammed
