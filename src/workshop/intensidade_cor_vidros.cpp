// IntensidadeCorVidros: the glass-tint slider's start and value change.
#include "workshop/intensidade_cor_vidros.h"

#include <cmath>

#include "platform/engine/singleton.h"
#include "workshop/lookup.h"

namespace slammed {

using workshop_detail::CurrentCar;
using workshop_detail::SceneSave;

IntensidadeCorVidros* IntensidadeCorVidros::Instance() { return SceneSingleton<IntensidadeCorVidros>::Instance(); }

void IntensidadeCorVidros::Start() {
  CurrentCar("IntensidadeCorVidros");
  Update();
}

// The slider shows the tint strength the current car runs on (its start-up read it from the
// store, checked), whichever car that is and however it was set; showing stores nothing.
void IntensidadeCorVidros::Update() {
  Slider* sl = slider.get();
  Carro* c = Carro::Instance().get();
  if (!sl || !c) return;
  const float alfa = c->carro.corVidro.a;
  if (std::isfinite(alfa) && alfa >= sl->MinValue() && alfa <= sl->MaxValue() && sl->Value() != alfa)
    sl->SetValueWithoutNotify(alfa);
}

void IntensidadeCorVidros::AtualizarValor() {
  Slider* sl = slider.get();
  if (!sl) throw GameError("IntensidadeCorVidros: no slider set");
  Carro& c = CurrentCar("IntensidadeCorVidros");
  float v = sl->Value();
  valor = v;
  // Only the strength comes from the slider; the hue stays the car's.
  cor = {c.carro.corVidro.r, c.carro.corVidro.g, c.carro.corVidro.b, v};
  c.carro.corVidro = cor;
  c.MudarCorVidro();
  SaveController& s = SceneSave("IntensidadeCorVidros");
  const int id = c.carro.idCarro;
  s.SetCor(id, s.coresPeca.vidro, c.carro.corVidro);
  s.SetAlfaVidro(id, valor);
}

}  // namespace slammed
