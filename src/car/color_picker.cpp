// ColorPicker: the car binding of the colour picker: loads the edited colour from the live car, applies and stores every change.
#include "car/color_picker.h"

#include "car/carro.h"
#include "persistence/save_controller.h"
#include "platform/engine/singleton.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_tuner.h"

namespace slammed {

namespace {

SaveController& Store() {
  return SceneSingleton<SaveController>::Require("ColorPicker");
}

}  // namespace

void ColorPicker::LoadBoundColor() {
  if (!carro) return;
  Ref<Carro> car = Carro::Instance();
  if (!car) return;
  // Every load goes through the notifying setters: a colour that differs is applied and stored
  // again, and the finish sliders fire their own change events as a player's move would.
  if (corCarro) {
    SetCurrentColor(car->carro.corCarro);
    if (metalico) metalico->SetValue(car->carro.corCarro_Metallic);
    if (brilho) brilho->SetValue(car->carro.corCarro_Glossiness);
  }
  if (corRoda) {
    SetCurrentColor(car->rodas.corRoda);
    if (metalico) metalico->SetValue(car->rodas.corRoda_Metallic);
    if (brilho) brilho->SetValue(car->rodas.corRoda_Glossiness);
  }
  if (corVidro) SetCurrentColor(car->carro.corVidro);
  if (corNeon) SetCurrentColor(car->neonCarro.corNeon);
  if (corFarolCarro) SetCurrentColor(car->sinalizadores.corFarolCarro);
}

void ColorPicker::ColorChanged() {
  if (!carro) return;
  Ref<Carro> car = Carro::Instance();
  if (!car) return;
  const Color c = CurrentColor();
  const int id = car->carro.idCarro;
  if (corCarro) {
    car->carro.corCarro = c;
    car->MudarCorCarro();
    Store().SetCor(id, Store().coresPeca.carro, c);
  }
  if (corRoda) {
    car->rodas.corRoda = c;
    car->MudarCorRoda();
    Store().SetCor(id, Store().coresPeca.roda, c);
  }
  if (corVidro) {
    // The picker's alpha replaces the tint strength the glass-tint slider set.
    car->carro.corVidro = c;
    car->MudarCorVidro();
    Store().SetCor(id, Store().coresPeca.vidro, car->carro.corVidro);
  }
  if (corNeon) {
    car->ChangerColorNeonCarro(c);
    Store().SetCor(id, Store().coresPeca.neon, c);
  }
  if (corFarolCarro) {
    // The headlights shown are the active player vehicle's; without one (a menu scene) the colour
    // is still kept and stored for the car's next start-up.
    if (VehicleRegistry* registro = VehicleRegistry::Existing())
      if (VehicleRig* rig = registro->ActivePlayerVehicle()) VehicleTuner::SetHeadlightsColor(rig, c);
    car->sinalizadores.corFarolCarro = c;
    Store().SetCor(id, Store().coresPeca.farol, c);
    car->sinalizadores.vectorCorFarol = Carro::ConvertColorToVector3(c);
  }
}

}  // namespace slammed
