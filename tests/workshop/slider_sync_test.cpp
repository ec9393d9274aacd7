// Slider sync from the store and the glass-tint slider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/color_picker.h"
#include "platform/ui/ui_input.h"
#include "workshop/atualizar_slides_carro.h"
#include "workshop/intensidade_cor_vidros.h"
#include "workshop/workshop_fixture.h"

namespace slammed {
namespace {

using testing::WorkshopTest;

// Checks that slider positions follow the save store. Two tests bind eight sliders to workshop
// handlers, set them to a marker value, switch groups on and run one sync, then compare the slider
// values with stored or default ones. The last test follows the glass tint between its slider, the
// car, the body paint and two store entries, one for the colour and one for the strength. The car
// is started before the sliders exist, because a sync reads that car's entries and its handlers
// write to that car.
constexpr float kIntocado = 0.9f;  // a slider value the sync never writes

class SliderSyncTest : public WorkshopTest {
 protected:
  // The eight stance sliders, bound to their workshop handlers, in the order of `Valores`.
  void BuildSync() {
    // The position here is the index used by the group assignments below and by the expected rows,
    // so reordering the names means changing those too.
    const char* handlers[] = {"SetFrontSuspension",     "SetRearSuspension",    "SetFrontCambers",
                              "SetRearCambers",         "TamanhoAroCarro",      "PosicaoRodaCarroFrente",
                              "PosicaoRodaCarroTras",   "TalaRodaCarro"};
    for (const char* h : handlers) {
      // Only the two camber names match, so they get -10 to 10 and the other six get 0 to 1. The
      // stored cambers -3 and 4 need the wider range.
      bool camber = std::string(h).find("Camber") != std::string::npos;
      sliders.push_back(&AddSlider(h, camber ? -10.0f : 0.0f, camber ? 10.0f : 1.0f));
    }
    sync = &Make("Sync").AddComponent<AtualizarSlidesCarro>();
    sync->suspencao = {sliders[0], sliders[1]};
    sync->cambagem = {sliders[2], sliders[3]};
    sync->tamanhoAroCarro = {sliders[4]};
    sync->posRodaCarro = {sliders[5], sliders[6]};
    sync->talaRoda = {sliders[7]};
  }
  std::vector<float> Valores() const {
    std::vector<float> out;
    for (Slider* s : sliders) out.push_back(s->Value());
    return out;
  }
  void Reset() {
    // A notifying set would run the bound handlers with 0.9 and disturb the car under test. The
    // marker fits both slider ranges.
    for (Slider* s : sliders) s->SetValueWithoutNotify(kIntocado);
  }

  std::vector<Slider*> sliders;
  AtualizarSlidesCarro* sync = nullptr;
};

TEST_F(SliderSyncTest, EachSwitchFillsItsOwnGroupFromTheStore) {
  Carro& c = StartMenuCar(3);
  BuildSync();
  const Peca& p = save->pecaCarro;
  // Eight different values, so a slider filled from the wrong entry shows up in the comparison.
  save->SetPecaFloat(3, p.suspensaoFrente, 0.1f);
  save->SetPecaFloat(3, p.suspensaoTras, 0.2f);
  save->SetPecaFloat(3, p.cambagemFrente, -3);
  save->SetPecaFloat(3, p.cambagemTras, 4);
  save->SetPecaFloat(3, p.tamanhoAro, 0.5f);
  save->SetPecaFloat(3, p.offSetRoda_Dianteira, 0.6f);
  save->SetPecaFloat(3, p.offSetRoda_Traseira, 0.7f);
  save->SetPecaFloat(3, p.talaRoda, 0.8f);

  const float u = kIntocado;
  struct Case {
    bool susp, camb, aro, pos;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {false, false, false, false, {u, u, u, u, u, u, u, u}},
      {false, false, false, true, {u, u, u, u, u, 0.6f, 0.7f, 0.8f}},  // rim width goes with the offsets
      {true, true, true, false, {0.1f, 0.2f, -3, 4, 0.5f, u, u, u}},
  };
  for (const Case& k : cases) {
    Reset();
    // The same sync object serves all the cases, so each switch is assigned again; otherwise a
    // group turned on by one case would stay on in the next.
    sync->suspencao_bool = k.susp;
    sync->cambagem_bool = k.camb;
    sync->tamanhoAroCarro_bool = k.aro;
    sync->posRoda = k.pos;
    sync->AtualizarSlides();
    EXPECT_EQ(Valores(), k.expected);
  }
  // Each sync notified the bound handler, which applied the stored value to the car again.
  EXPECT_FLOAT_EQ(c.carro.rigCarScript->Wheel(0).suspensionDistance, 0.1f);
  EXPECT_FLOAT_EQ(c.carro.rigCarScript->Wheel(0).camber, -3);
  // This value comes from the second case, since the last one has the offsets switched off.
  EXPECT_FLOAT_EQ(Holder(c.rodas.FL).GetFloat("tala"), 0.8f);
}

TEST_F(SliderSyncTest, ACarWithNothingStoredShowsTheDefaults) {
  StartMenuCar(3, [](Carro& c) {
    // Front and rear differ so that swapped offsets would be noticed.
    c.rodas.posRodaFrenteInit = 0.25f;
    c.rodas.posRodaTrasInit = 0.35f;
  });
  BuildSync();
  Reset();
  sync->suspencao_bool = sync->cambagem_bool = sync->tamanhoAroCarro_bool = sync->posRoda = true;
  sync->AtualizarSlides();
  // Suspension falls back to 0.4 and the offsets to the car's own initial positions; the rest fall
  // back to 0. None of these equals the 0.9 marker, so a slider left unwritten fails.
  EXPECT_EQ(Valores(), (std::vector<float>{0.4f, 0.4f, 0, 0, 0, 0.25f, 0.35f, 0}));
}

TEST_F(WorkshopTest, GlassTintSliderChangesOnlyTheStrengthAndAPickerPickLeavesTheStrengthEntry) {
  Carro& c = StartMenuCar(3);
  const int vidro = save->coresPeca.vidro;
  save->SetCor(3, vidro, {0.2f, 0.4f, 0.6f, 1});
  // The colour is stored with alpha 1 but the strength with 0.3, so the two sources can be told
  // apart. Init runs again because the car had already started before these writes.
  save->SetAlfaVidro(3, 0.3f);
  c.Init();

  auto addTint = [&](const std::string& name) -> Slider& {
    GameObject& o = Make(name);
    Slider& s = Make("Alfa", &o).AddComponent<Slider>();
    // Neither strength expected below is 0.7, so reading 0.3 or 0 proves that the component's
    // start set the slider.
    s.SetValueWithoutNotify(0.7f);
    s.onValueChanged.AddBinding({.target = &o, .type = "IntensidadeCorVidros", .handler = "AtualizarValor"});
    o.AddComponent<IntensidadeCorVidros>().slider = &s;
    world.Step(0);  // its start shows the stored strength
    return s;
  };
  Slider& slider = addTint("Vidros");
  EXPECT_FLOAT_EQ(slider.Value(), 0.3f);

  ASSERT_TRUE(SetSlider(world, "Vidros/Alfa", 0));
  const Color transparente{0.2f, 0.4f, 0.6f, 0};
  EXPECT_EQ(c.carro.corVidro, transparente);
  EXPECT_EQ(BodyPaint(c).GetColor("_GlassColor"), transparente);
  EXPECT_EQ(save->GetCor(3, vidro), transparente);
  EXPECT_FLOAT_EQ(save->GetAlfaVidro(3), 0);
  IntensidadeCorVidros& tint = *IntensidadeCorVidros::Instance();
  EXPECT_EQ(tint.cor, transparente);
  EXPECT_FLOAT_EQ(tint.valor, 0);

  // A glass pick brings its own alpha to the live tint, not to the strength entry.
  ColorPicker& picker = Make("Picker").AddComponent<ColorPicker>();
  picker.carro = true;
  picker.corVidro = true;
  world.Step(0);
  picker.SetCurrentColor({1, 0, 0, 0.8f});
  EXPECT_FLOAT_EQ(c.carro.corVidro.a, 0.8f);
  EXPECT_FLOAT_EQ(save->GetAlfaVidro(3), 0);
  // The next start-up and the next slider start take the strength from its entry.
  c.Init();
  // The picked red was stored, but its alpha 0.8 gives way to the strength entry, still 0 from the
  // slider.
  EXPECT_EQ(c.carro.corVidro, (Color{1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(addTint("Vidros2").Value(), 0);
}

}  // namespace
}  // namespace slammed
