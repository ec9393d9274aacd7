// IntensidadeCorVidros: the glass-tint slider's start and value change.
#include "workshop/intensidade_cor_vidros.h"

#include "platform/engine/singleton.h"
#include "workshop/lookup.h"

namespace slammed {

using workshop_detail::CarroAtual;
using workshop_detail::SaveDaCena;

IntensidadeCorVidros* IntensidadeCorVidros::Instance() { return SceneSingleton<IntensidadeCorVidros>::Instance(); }

void IntensidadeCorVidros::Start() {
  const int id = CarroAtual("IntensidadeCorVidros").carro.idCarro;
  float alfa = SaveDaCena("IntensidadeCorVidros").GetAlfaVidro(id);
  if (Slider* sl = slider.get()) sl->SetValue(alfa);
}

void IntensidadeCorVidros::AtualizarValor() {
  Slider* sl = slider.get();
  if (!sl) throw GameError("IntensidadeCorVidros: no slider set");
  Carro& c = CarroAtual("IntensidadeCorVidros");
  float v = sl->Value();
  valor = v;
  // Only the strength comes from the slider; the hue stays the car's.
  cor = {c.carro.corVidro.r, c.carro.corVidro.g, c.carro.corVidro.b, v};
  c.carro.corVidro = cor;
  c.MudarCorVidro();
  SaveController& s = SaveDaCena("IntensidadeCorVidros");
  const int id = c.carro.idCarro;
  s.SetCor(id, s.coresPeca.vidro, c.carro.corVidro);
  s.SetAlfaVidro(id, valor);
}

}  // namespace slammed
