// AtualizarSlidesCarro: slider sync from the store.
#include "workshop/atualizar_slides_carro.h"

#include <cmath>

#include "workshop/lookup.h"

namespace slammed {

using workshop_detail::CurrentCar;

namespace {

// A stored value a slider can show: a number inside its range. Another value (a damaged store)
// leaves the slider as it is; the car itself runs on the default then.
bool Mostravel(const Slider& slider, float v) {
  return std::isfinite(v) && v >= slider.MinValue() && v <= slider.MaxValue();
}

}  // namespace

template <class Fn>
void AtualizarSlidesCarro::ForEachSynced(const SaveController& s, Fn&& fn) const {
  if (suspencao_bool) {
    fn(suspencao.suspFrente, s.pecaCarro.suspensaoFrente);
    fn(suspencao.suspTras, s.pecaCarro.suspensaoTras);
  }
  if (cambagem_bool) {
    fn(cambagem.cambagemFrente, s.pecaCarro.cambagemFrente);
    fn(cambagem.cambagemTras, s.pecaCarro.cambagemTras);
  }
  if (tamanhoAroCarro_bool) fn(tamanhoAroCarro.tamanhoAroCarro, s.pecaCarro.tamanhoAro);
  if (posRoda) {
    fn(posRodaCarro.rodaFrente, s.pecaCarro.offSetRoda_Dianteira);
    fn(posRodaCarro.rodaTras, s.pecaCarro.offSetRoda_Traseira);
    fn(talaRoda.talaRoda, s.pecaCarro.talaRoda);
  }
}

void AtualizarSlidesCarro::AtualizarSlides() {
  SaveController& s = workshop_detail::SceneSave("AtualizarSlidesCarro");
  // The car number is read again for every value: a slider's handler runs in between.
  ForEachSynced(s, [&](const Ref<Slider>& alvo, int peca) {
    const int id = CurrentCar("AtualizarSlidesCarro").carro.idCarro;
    float v = s.GetPecaFloat(id, peca);
    if (Slider* sl = alvo.get(); sl && Mostravel(*sl, v)) sl->SetValue(v);
  });
}

void AtualizarSlidesCarro::Update() {
  SaveController* s = SaveController::Instance();
  Carro* car = Carro::Instance().get();
  if (!s || !car || !s->carro) return;
  const int id = car->carro.idCarro;
  ForEachSynced(*s, [&](const Ref<Slider>& alvo, int peca) {
    Slider* sl = alvo.get();
    if (!sl) return;
    const float v = s->GetPecaFloat(id, peca);
    if (Mostravel(*sl, v) && sl->Value() != v) sl->SetValueWithoutNotify(v);
  });
}

}  // namespace slammed
