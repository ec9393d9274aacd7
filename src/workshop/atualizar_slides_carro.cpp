// AtualizarSlidesCarro: slider sync from the store.
#include "workshop/atualizar_slides_carro.h"

#include "workshop/lookup.h"

namespace slammed {

using workshop_detail::CarroAtual;

void AtualizarSlidesCarro::AtualizarSlides() {
  SaveController& s = workshop_detail::SaveDaCena("AtualizarSlidesCarro");
  // The car number is read again for every value: a slider's handler runs in between.
  auto sync = [&](const Ref<Slider>& alvo, int peca) {
    const int id = CarroAtual("AtualizarSlidesCarro").carro.idCarro;
    float v = s.GetPecaFloat(id, peca);
    if (Slider* sl = alvo.get()) sl->SetValue(v);
  };
  if (suspencao_bool) {
    sync(suspencao.suspFrente, s.pecaCarro.suspensaoFrente);
    sync(suspencao.suspTras, s.pecaCarro.suspensaoTras);
  }
  if (cambagem_bool) {
    sync(cambagem.cambagemFrente, s.pecaCarro.cambagemFrente);
    sync(cambagem.cambagemTras, s.pecaCarro.cambagemTras);
  }
  if (tamanhoAroCarro_bool) sync(tamanhoAroCarro.tamanhoAroCarro, s.pecaCarro.tamanhoAro);
  if (posRoda) {
    sync(posRodaCarro.rodaFrente, s.pecaCarro.offSetRoda_Dianteira);
    sync(posRodaCarro.rodaTras, s.pecaCarro.offSetRoda_Traseira);
    sync(talaRoda.talaRoda, s.pecaCarro.talaRoda);
  }
}

}  // namespace slammed
