// CarrosSkinItens: shows the skin item for its skin and fires the current car's light bar.
#include "car/carros_skin_itens.h"

#include "car/carro.h"

namespace slammed {

void CarrosSkinItens::AtivarItens(int item) {
  if (item == 0) skinItem->SetActive(false);
  else if (item == 2) skinItem->SetActive(true);
}

void CarrosSkinItens::GiroFlex() {
  // The button serves whichever car is current, as the in-game light-bar button does.
  if (Ref<Carro> car = Carro::Instance()) car->LigarGiroFlex();
}

}  // namespace slammed
